#pragma once
// The OpenSSL primitives signatures are built from: Ed25519, BLAKE2b-512, scrypt, random bytes.
// Each throws CipherError when the library fails or a key has the wrong size.

#include <cstdint>
#include <string_view>

#include "core/common/bytes.hpp"

namespace launcher::trust {

inline constexpr std::size_t kSeedSize = 32;
inline constexpr std::size_t kPublicKeySize = 32;
inline constexpr std::size_t kSignatureSize = 64;

Bytes RandomBytes(std::size_t count);
Bytes Ed25519PublicFromSeed(ByteView seed);
Bytes Ed25519Sign(ByteView seed, ByteView message);
// False for any signature that does not verify, including one of the wrong size.
bool Ed25519Verify(ByteView public_key, ByteView message, ByteView signature);
Bytes Blake2b512(ByteView message);

struct ScryptCost {
    std::uint64_t n = 0;
    std::uint64_t r = 0;
    std::uint64_t p = 0;
};
Bytes Scrypt(std::string_view password, ByteView salt, ScryptCost cost, std::size_t length);

}  // namespace launcher::trust
