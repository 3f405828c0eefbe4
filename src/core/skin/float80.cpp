#include "core/skin/float80.hpp"

#include <cmath>
#include <limits>

namespace launcher::skin {

namespace {

constexpr int kBias = 16383;
constexpr std::uint16_t kMaxExponent = 0x7FFF;
constexpr std::uint64_t kIntegerBit = 0x8000000000000000ULL;

Extended80 Pack(bool negative, std::uint16_t exponent, std::uint64_t mantissa) {
    Extended80 bytes{};
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    const std::uint16_t top = static_cast<std::uint16_t>(exponent | (negative ? 0x8000 : 0));
    bytes[8] = static_cast<std::uint8_t>(top);
    bytes[9] = static_cast<std::uint8_t>(top >> 8);
    return bytes;
}

}  // namespace

long double DecodeExtended(const Extended80& bytes) {
    std::uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | bytes[i];
    const int top = bytes[8] | (bytes[9] << 8);
    const bool negative = (top & 0x8000) != 0;
    const int exponent = top & kMaxExponent;
    long double magnitude;
    if (exponent == kMaxExponent) {
        magnitude = (mantissa << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                         : std::numeric_limits<long double>::quiet_NaN();
    } else {
        // Exponent 0 is denormal: the same scale as exponent 1, without the integer bit.
        const int scale = (exponent == 0 ? 1 : exponent) - kBias - 63;
        magnitude = std::ldexp(static_cast<long double>(mantissa), scale);
    }
    return negative ? -magnitude : magnitude;
}

Extended80 EncodeExtended(long double value) {
    const bool negative = std::signbit(value);
    if (std::isnan(value))
        return Pack(negative, kMaxExponent, kIntegerBit | (kIntegerBit >> 1));
    if (std::isinf(value))
        return Pack(negative, kMaxExponent, kIntegerBit);
    if (value == 0)
        return Pack(negative, 0, 0);
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
    int biased = exponent - 1 + kBias;
    std::uint64_t mantissa;
    if (biased <= 0) {
        mantissa = static_cast<std::uint64_t>(std::ldexp(std::fabs(value), kBias - 1 + 63));
        biased = 0;
    } else {
        mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    }
    return Pack(negative, static_cast<std::uint16_t>(biased), mantissa);
}

}  // namespace launcher::skin
