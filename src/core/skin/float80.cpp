/*
 * Converts between long double and the 10-byte extended layout, and between the floating value
 * kinds and their stored bytes. The layout holds 8 little-endian mantissa bytes with an explicit
 * integer bit, then a 16-bit word of sign and a 15-bit exponent biased by 16383. Encoding and
 * decoding go through frexp and ldexp, so they do not depend on the host's own long double layout.
 * RealSize is the single size table that both EncodeReal and DecodeReal consult.
 */
#include "core/skin/float80.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace launcher::skin {

namespace {

constexpr int kBias = 16383;
constexpr std::uint16_t kMaxExponent = 0x7FFF;
// The explicit integer bit at the mantissa's top, set in every normal number.
constexpr std::uint64_t kIntegerBit = 0x8000000000000000ULL;

Extended80 Pack(bool negative, std::uint16_t exponent, std::uint64_t mantissa) {
    Extended80 bytes{};
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    const std::uint16_t top = static_cast<std::uint16_t>(exponent | (negative ? 0x8000 : 0));
    bytes[8] = static_cast<std::uint8_t>(top);
    bytes[9] = static_cast<std::uint8_t>(top >> 8);
    return bytes;
}

}  // namespace

long double DecodeExtended(const Extended80& bytes) {
    std::uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | bytes[i];
    const int top = bytes[8] | (bytes[9] << 8);
    const bool negative = (top & 0x8000) != 0;
    const int exponent = top & kMaxExponent;
    long double magnitude;
    if (exponent == kMaxExponent) {
        // With the integer bit shifted out, a zero fraction is infinity and anything else is NaN,
        // whatever the integer bit holds.
        magnitude = (mantissa << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                         : std::numeric_limits<long double>::quiet_NaN();
    } else {
        // Exponent 0 is denormal: the same scale as exponent 1, without the integer bit.
        const int scale = (exponent == 0 ? 1 : exponent) - kBias - 63;
        // The mantissa is an integer with the binary point after bit 63. So 1.0, stored as
        // exponent 16383 and mantissa 2^63, gives 2^63 * 2^(16383-16383-63) = 1.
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
    // frexp gives a fraction in [0.5, 1), but the format wants [1, 2), hence exponent - 1. For
    // 1.0, frexp gives 0.5 and 1, so the biased exponent is 16383.
    int biased = exponent - 1 + kBias;
    std::uint64_t mantissa;
    if (biased <= 0) {
        // Too small for a normal exponent: the value is scaled to steps of 2^(1-16383-63) and
        // stored with exponent 0 and no integer bit.
        mantissa = static_cast<std::uint64_t>(std::ldexp(std::fabs(value), kBias - 1 + 63));
        biased = 0;
    } else {
        // Multiplying by 2^64 puts the fraction's leading bit, worth 0.5, at bit 63, the integer
        // bit; lower bits are truncated. 1.0 gives 0x8000000000000000.
        mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    }
    return Pack(negative, static_cast<std::uint16_t>(biased), mantissa);
}

std::size_t RealSize(ValueKind kind) {
    switch (kind) {
        case ValueKind::vaExtended:
            return 10;
        case ValueKind::vaSingle:
            return 4;
        case ValueKind::vaDate:
        case ValueKind::vaDouble:
            return 8;
        default:
            return 0;
    }
}

Bytes EncodeReal(ValueKind kind, long double value) {
    const auto bytes = [](const auto& array) { return Bytes(array.begin(), array.end()); };
    switch (RealSize(kind)) {
        case 10:
            return bytes(EncodeExtended(value));
        case 4:
            // Single and double are narrowed from long double, then their in-memory bytes are
            // taken as they are.
            return bytes(std::bit_cast<std::array<std::uint8_t, 4>>(static_cast<float>(value)));
        case 8:
            return bytes(std::bit_cast<std::array<std::uint8_t, 8>>(static_cast<double>(value)));
        default:
            return {};
    }
}

long double DecodeReal(ValueKind kind, ByteView bytes) {
    const std::size_t size = RealSize(kind);
    // A kind without a size, or bytes of the wrong count, decode as 0.
    if (size == 0 || bytes.size() != size)
        return 0;
    if (size == 10) {
        Extended80 extended;
        std::memcpy(extended.data(), bytes.data(), size);
        return DecodeExtended(extended);
    }
    if (size == 4) {
        std::array<std::uint8_t, 4> single;
        std::memcpy(single.data(), bytes.data(), size);
        return std::bit_cast<float>(single);
    }
    std::array<std::uint8_t, 8> wide;
    std::memcpy(wide.data(), bytes.data(), size);
    return std::bit_cast<double>(wide);
}

}  // namespace launcher::skin
