#pragma once
// The 12-byte header record that opens every gate message (packed, little-endian).

#include <array>
#include <cstdint>

#include "core/common/bytes.hpp"

namespace launcher::gate {

struct TDefaultMessage {
    static constexpr std::size_t kSize = 12;

    std::int32_t Recog = 0;   // result or object code
    std::uint16_t Ident = 0;  // message identifier
    std::uint16_t Param = 0;
    std::uint16_t Tag = 0;
    std::uint16_t Series = 0;

    // Reads the first 12 bytes; throws FormatError when there are fewer.
    static TDefaultMessage Parse(ByteView bytes);
    std::array<std::uint8_t, kSize> Serialize() const;

    friend bool operator==(const TDefaultMessage&, const TDefaultMessage&) = default;
};

}  // namespace launcher::gate
