#pragma once
// A short stable name for a text: the first 16 bytes of its SHA-256 as 32 lower-case hexadecimal
// digits. Tells texts apart without giving them away.

#include <string>
#include <string_view>

namespace launcher {

std::string ShortDigest(std::string_view text);

}  // namespace launcher
