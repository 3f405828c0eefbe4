/*
 * Finds, reads and writes the configuration appended after a launcher's executable image.
 * FindConfigTail measures the bytes after the trailer, which is nonzero only for a signed PE file.
 * ReadExecutableStructure steps back from there to the trailer and the record before it, and
 * BuildConfigArea lays out the same bytes. LoadExeInfo stores one record that ExeInfo returns
 * later.
 */
#include "core/config/appended_config.hpp"

#include <limits>

#include "core/config/blowfish.hpp"

namespace launcher::config {

namespace {

constexpr std::int64_t kCertEntryOffset = 408;  // certificate entry when the PE header is at 256
constexpr std::int64_t kPeOffsetField = 0x3C;
constexpr int kMarkerSearchSteps = 100;

// Assigned only by LoadExeInfo after a read succeeds; it holds default fields until then.
TExecutableStructure g_exe_info;

std::uint32_t U32At(const FileBytes& file, std::int64_t offset) {
    const Bytes bytes = file.ReadAt(offset, 4);
    return ByteReader(bytes).U32(0);
}

// Compares count with the room left after offset, so the sum cannot overflow.
bool HasBytes(const FileBytes& file, std::int64_t offset, std::size_t count) {
    return offset >= 0 && offset <= file.Size() &&
           static_cast<std::int64_t>(count) <= file.Size() - offset;
}

// Only a PE file has a certificate entry at 408/412; in other files those bytes mean anything.
bool IsPeFile(const FileBytes& file) {
    if (!HasBytes(file, 0, kPeOffsetField + 4) || file.ReadAt(0, 2) != ToBytes("MZ"))
        return false;
    const std::int64_t pe_offset = U32At(file, kPeOffsetField);
    return HasBytes(file, pe_offset, 4) && file.ReadAt(pe_offset, 4) == Bytes{'P', 'E', 0, 0};
}

bool HasMarkerAt(const FileBytes& file, std::int64_t trailer_offset) {
    return HasBytes(file, trailer_offset, kTrailerSize) &&
           U32At(file, trailer_offset + 4) == kConfigMarker;
}

}  // namespace

ConfigKeys ConfigKeys::FromProfile(const profile::Profile& profile) {
    return {profile.Require("blowfish", "config_password_1"),
            profile.Require("blowfish", "config_password_2"), profile.AnsiCodepage()};
}

std::int64_t FindConfigTail(const FileBytes& file) {
    if (!IsPeFile(file) || !HasBytes(file, kCertEntryOffset, 8))
        return 0;
    // Offset 408 holds the certificate table's file offset and 412 its size; read as signed
    // values, anything of 2^31 or more comes out negative and is rejected along with the
    // non-positive ones.
    const auto cert_offset = static_cast<std::int32_t>(U32At(file, kCertEntryOffset));
    const auto cert_size = static_cast<std::int32_t>(U32At(file, kCertEntryOffset + 4));
    if (cert_offset <= 0 || cert_size <= 0)
        return 0;
    for (int i = 0; i < kMarkerSearchSteps; ++i) {
        // Example: a 10000-byte file whose 1000-byte table starts at 9000 finds the trailer at i =
        // 4, position 8992, and returns 9000 + 1000 - 9000 = 1000.
        const std::int64_t position = file.Size() - cert_size - i - 4;
        if (HasMarkerAt(file, position)) {
            return std::int64_t{cert_offset} + cert_size - (position + std::int64_t{kTrailerSize});
        }
    }
    return 0;
}

TExecutableStructure ReadExecutableStructure(const FileBytes& file, const ConfigKeys& keys) {
    const std::int64_t trailer_end = file.Size() - FindConfigTail(file);
    if (!HasMarkerAt(file, trailer_end - std::int64_t{kTrailerSize})) {
        throw NotConfiguredError("not a configured launcher: no configuration trailer found");
    }
    // Each cipher layer adds an 8-byte IV, so 1432 bytes decipher to 1424 and then to 1416; a
    // record offset before the file start makes ReadAt throw FormatError.
    const std::int64_t record_offset =
        trailer_end - std::int64_t{kTrailerSize + kEncipheredRecordSize};
    const Bytes enciphered = file.ReadAt(record_offset, kEncipheredRecordSize);
    const Bytes plain = DecryptStream(DecryptStream(enciphered, keys.password_1), keys.password_2);
    return DecodeExecutableStructure(plain, keys.codepage);
}

TExecutableStructure ReadExecutableStructure(const std::string& path, const ConfigKeys& keys) {
    return ReadExecutableStructure(DiskFileBytes(path), keys);
}

const TExecutableStructure& LoadExeInfo(const std::string& path, const ConfigKeys& keys) {
    // If reading throws, the earlier record stays in place.
    g_exe_info = ReadExecutableStructure(path, keys);
    return g_exe_info;
}

const TExecutableStructure& ExeInfo() {
    return g_exe_info;
}

Bytes BuildConfigArea(TExecutableStructure record, ByteView skin, std::int64_t image_size,
                      const ConfigKeys& keys, ByteView extension) {
    constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int32_t>::max();
    const auto skin_size = static_cast<std::int64_t>(skin.size());
    // SkinOffset and the trailer's first word both hold image_size, and image plus skin must stay
    // within int32 range.
    if (image_size < 0 || skin_size > kMaxOffset || image_size > kMaxOffset - skin_size) {
        throw FormatError("launcher image and skin pass the 2 GiB that the record can address");
    }
    record.SkinOffset = static_cast<std::int32_t>(image_size);
    record.SkinSize = static_cast<std::int32_t>(skin_size);
    const Bytes plain = EncodeExecutableStructure(record, keys.codepage);
    // Ciphered in the reverse order of ReadExecutableStructure, with content-derived IVs, so equal
    // inputs give equal bytes.
    const Bytes enciphered = EncryptStreamForContent(
        EncryptStreamForContent(plain, keys.password_2), keys.password_1);
    // The extension sits between the skin and the record and is not counted in SkinSize.
    Bytes area(skin.begin(), skin.end());
    area.insert(area.end(), extension.begin(), extension.end());
    area.insert(area.end(), enciphered.begin(), enciphered.end());
    Bytes trailer(kTrailerSize);
    ByteWriter writer(trailer);
    writer.U32(0, static_cast<std::uint32_t>(image_size));
    writer.U32(4, kConfigMarker);
    area.insert(area.end(), trailer.begin(), trailer.end());
    return area;
}

}  // namespace launcher::config
