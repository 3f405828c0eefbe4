#pragma once
// The 80-bit extended floating-point format of vaExtended, independent of the host's long double.

#include <array>
#include <cstdint>

namespace launcher::skin {

using Extended80 = std::array<std::uint8_t, 10>;

long double DecodeExtended(const Extended80& bytes);
Extended80 EncodeExtended(long double value);

}  // namespace launcher::skin
