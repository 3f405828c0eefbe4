#pragma once
// The operator's release keys in a packed launcher: a small block between the skin and the
// configuration record, enciphered like the record. Readers that know nothing of it still find
// the skin (through the record) and the record (from the end of the file).

#include <span>
#include <vector>

#include "core/config/appended_config.hpp"
#include "core/trust/minisign.hpp"

namespace launcher::trust {

// Current and next key, so an operator can move to a new key without a launcher that refuses
// what the new key signed.
inline constexpr std::size_t kMaxReleaseKeys = 2;

// The block for `keys` (empty for none). Throws FormatError for more than two keys.
Bytes BuildReleaseKeysBlock(std::span<const PublicKey> keys, const config::ConfigKeys& cipher);

// The keys a packed launcher carries; none when it carries no block. Throws FormatError (or
// CipherError) when a block is there but damaged, NotConfiguredError for an unpacked file.
std::vector<PublicKey> ReadReleaseKeys(const config::FileBytes& file,
                                       const config::ConfigKeys& cipher);

}  // namespace launcher::trust
