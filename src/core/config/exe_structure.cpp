/*
 * Converts between TExecutableStructure and its 1416-byte record through two offset tables, one
 * for length-prefixed texts and one for 32-bit integers, and both directions walk them in the same
 * order. Texts pass through the given ANSI code page, and encoding refuses any text that would not
 * come back unchanged.
 */
#include "core/config/exe_structure.hpp"

#include "core/common/error.hpp"
#include "core/text/encoding.hpp"

namespace launcher::config {

namespace {

using T = TExecutableStructure;

// Each text takes a length byte at offset and max bytes after it, so the next field starts at
// offset + max + 1: Header at 0, Title at 101, ServerListURL at 202. Bytes 970 and 971, between
// ServerListURL3 and SkinSize, belong to no field.
constexpr RecordTextField kTextFields[] = {
    {"Header", 0, 100, &T::Header},
    {"Title", 101, 100, &T::Title},
    {"ServerListURL", 202, 255, &T::ServerListURL},
    {"ServerListURL2", 458, 255, &T::ServerListURL2},
    {"ServerListURL3", 714, 255, &T::ServerListURL3},
    {"sAppName", 980, 20, &T::sAppName},
    {"sHomePage", 1001, 100, &T::sHomePage},
    {"sConfigAddress", 1102, 100, &T::sConfigAddress},
    {"sGameAddress", 1203, 100, &T::sGameAddress},
    {"SignKey", 1304, 103, &T::SignKey},
};

constexpr RecordNumberField kNumberFields[] = {
    {"SkinSize", 972, &T::SkinSize},
    {"SkinOffset", 976, &T::SkinOffset},
    {"nGMNum", 1408, &T::nGMNum},
    {"nGMChannel", 1412, &T::nGMChannel},
};

std::string EncodeText(const RecordTextField& field, const std::string& text,
                       std::string_view codepage) {
    std::string ansi = text::Utf8ToAnsi(text, codepage);
    // Converting back and comparing catches characters the code page replaced or dropped.
    if (text::AnsiToUtf8(ansi, codepage) != text) {
        throw FormatError(std::string(field.name) + " has characters that " +
                          std::string(codepage) + " cannot hold");
    }
    // The limit counts code-page bytes, not UTF-8 bytes; every max is at most 255, so the length
    // byte cannot overflow.
    if (ansi.size() > field.max) {
        throw FormatError(std::string(field.name) + " is " + std::to_string(ansi.size()) +
                          " bytes long in " + std::string(codepage) + "; its field holds " +
                          std::to_string(field.max));
    }
    return ansi;
}

}  // namespace

std::span<const RecordTextField> RecordTextFields() {
    return kTextFields;
}
std::span<const RecordNumberField> RecordNumberFields() {
    return kNumberFields;
}

TExecutableStructure DecodeExecutableStructure(ByteView record, std::string_view codepage) {
    if (record.size() != kExecutableStructureSize) {
        throw FormatError("configuration record is " + std::to_string(record.size()) +
                          " bytes, not " + std::to_string(kExecutableStructureSize));
    }
    const ByteReader reader(record);
    TExecutableStructure out;
    for (const RecordTextField& field : kTextFields) {
        // Bytes past the length are ignored, and the offsets keep every slice inside the checked
        // 1416 bytes.
        const std::size_t length = std::min<std::size_t>(reader.U8(field.offset), field.max);
        out.*field.member =
            text::AnsiToUtf8(ToString(reader.Slice(field.offset + 1, length)), codepage);
    }
    for (const RecordNumberField& field : kNumberFields) {
        out.*field.member = reader.I32(field.offset);
    }
    return out;
}

Bytes EncodeExecutableStructure(const TExecutableStructure& record, std::string_view codepage) {
    // Zero-filled, so the unused tail of each text field and the gap bytes are written as zeros.
    Bytes out(kExecutableStructureSize, 0);
    ByteWriter writer(out);
    for (const RecordTextField& field : kTextFields) {
        const std::string ansi = EncodeText(field, record.*field.member, codepage);
        writer.U8(field.offset, static_cast<std::uint8_t>(ansi.size()));
        writer.Put(field.offset + 1, ToBytes(ansi));
    }
    for (const RecordNumberField& field : kNumberFields) {
        writer.I32(field.offset, record.*field.member);
    }
    return out;
}

}  // namespace launcher::config
