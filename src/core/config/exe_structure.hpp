#pragma once
// The 1416-byte configuration record `TExecutableStructure` appended to a launcher file. Text
// fields are a length byte and at most `max` bytes in the system ANSI code page; here they are
// UTF-8. Integers are signed 32-bit little-endian.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/common/bytes.hpp"

namespace launcher::config {

struct TExecutableStructure {
    std::string Header;  // not read by the launcher
    std::string Title;
    std::string ServerListURL;
    std::string ServerListURL2;
    std::string ServerListURL3;
    std::int32_t SkinSize = 0;
    std::int32_t SkinOffset = 0;  // file offset of the skin data stream
    std::string sAppName;
    std::string sHomePage;
    std::string sConfigAddress;
    std::string sGameAddress;
    std::string SignKey;
    std::int32_t nGMNum = 0;
    std::int32_t nGMChannel = 0;

    bool operator==(const TExecutableStructure&) const = default;
};

inline constexpr std::size_t kExecutableStructureSize = 1416;

struct RecordTextField {
    std::string_view name;
    std::size_t offset;
    std::size_t max;  // bytes in the ANSI code page
    std::string TExecutableStructure::*member;
};
struct RecordNumberField {
    std::string_view name;
    std::size_t offset;
    std::int32_t TExecutableStructure::*member;
};
std::span<const RecordTextField> RecordTextFields();
std::span<const RecordNumberField> RecordNumberFields();

// A length byte larger than its field reads as the whole field. Throws FormatError when the
// record is not 1416 bytes.
TExecutableStructure DecodeExecutableStructure(ByteView record, std::string_view codepage);
// Throws FormatError naming the field when a text does not fit its field or the code page.
Bytes EncodeExecutableStructure(const TExecutableStructure& record, std::string_view codepage);

}  // namespace launcher::config
