#pragma once
// The floating-point payloads of component streams; the 80-bit extended format of vaExtended
// independent of the host's long double.

#include <array>
#include <cstdint>

#include "core/common/bytes.hpp"
#include "core/skin/component.hpp"

namespace launcher::skin {

using Extended80 = std::array<std::uint8_t, 10>;

long double DecodeExtended(const Extended80& bytes);
Extended80 EncodeExtended(long double value);

// The floating kinds vaExtended, vaSingle, vaDate and vaDouble: their stored size (0 for other
// kinds), their bytes from a value and back.
std::size_t RealSize(ValueKind kind);
Bytes EncodeReal(ValueKind kind, long double value);
long double DecodeReal(ValueKind kind, ByteView bytes);

}  // namespace launcher::skin
