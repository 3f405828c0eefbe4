#pragma once
// A sha256 as its 32 bytes. A manifest names thousands of them: kept as text, each would be an
// allocation to make, compare and free.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace launcher::update {

using Digest = std::array<std::uint8_t, 32>;

// Lower-case hexadecimal.
std::string HexOf(const Digest& digest);
// Appends the lower-case hexadecimal to `text`.
void AppendHex(std::string& text, const Digest& digest);
// 64 hexadecimal digits of either case; nothing otherwise.
std::optional<Digest> DigestFromHex(std::string_view text);

}  // namespace launcher::update
