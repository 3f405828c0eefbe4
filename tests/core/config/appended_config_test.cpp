/*
 * Checks the configuration record that is appended after an executable image and read back from
 * it. BuildConfigArea produces the skin, the record and an eight-byte trailer whose first four
 * bytes hold the image size. Readers find the trailer at the end of the file, or, in a PE file
 * with a certificate entry, within a small window before the certificate. The tests build images
 * in memory with PeImage, Pack and Sign, and cover record encoding, locating the trailer, failure
 * reporting and loading into the process-wide ExeInfo.
 */
#include "core/config/appended_config.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/config/blowfish.hpp"

namespace launcher::config {
namespace {

// Holds two key strings and the name of the code page also passed to the record encoder. Every
// test packs and reads with this same set.
const ConfigKeys kKeys{"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",
                       "F9E8D7C6-B5A4-9382-7160-5F4E3D2C1B0A", "CP936"};

TExecutableStructure SampleRecord() {
    // Fills the text fields at or near their limits, so round trips exercise full lengths.
    TExecutableStructure r;
    r.Header = "header";
    for (int i = 0; i < 50; ++i)
        r.Title += "传";  // 100 bytes in CP936: the field in full
    r.ServerListURL = "http://127.0.0.1:8080/list.json";
    r.ServerListURL2 = "http://127.0.0.1:8081/list.json";
    r.ServerListURL3 = std::string(255, 'u');
    r.sAppName = "热血传奇";
    r.sHomePage = "http://127.0.0.1/";
    r.sConfigAddress = "cfg";
    r.sGameAddress = "http://127.0.0.1/mods";
    // 103 bytes is the most SignKey takes; one more byte is refused in the rejection test.
    r.SignKey = std::string(103, 'k');
    r.nGMNum = 1234;
    r.nGMChannel = -7;
    return r;
}

// A PE-like image: "MZ", the PE header offset 256 at 0x3C and "PE\0\0" at 256.
Bytes PeImage() {
    Bytes image(600, 0x90);
    ByteWriter w(image);
    w.Put(0, ToBytes("MZ"));
    w.U32(0x3C, 256);
    w.Put(256, Bytes{'P', 'E', 0, 0});
    // Offsets 408 and 412 hold the certificate offset and size that Sign fills in; zero here means
    // unsigned.
    w.U32(408, 0);
    w.U32(412, 0);
    return image;
}

Bytes Pack(Bytes image, ByteView skin, const TExecutableStructure& record = SampleRecord()) {
    // The image size is where the appended area starts, so the skin lands at that offset.
    const Bytes area =
        BuildConfigArea(record, skin, static_cast<std::int64_t>(image.size()), kKeys);
    image.insert(image.end(), area.begin(), area.end());
    return image;
}

// Appends `gap` bytes and a certificate table, and points the certificate entry at it.
Bytes Sign(Bytes file, std::size_t gap, std::uint32_t cert_size = 40) {
    file.insert(file.end(), gap, 0);
    // The certificate starts after the gap, and its offset and size go into the entry at 408 and
    // 412.
    const auto cert_offset = static_cast<std::uint32_t>(file.size());
    file.insert(file.end(), cert_size, 0xCE);
    ByteWriter w(file);
    w.U32(408, cert_offset);
    w.U32(412, cert_size);
    return file;
}

TEST(ExeStructure, RecordRoundTripsAtFullFieldLengths) {
    TExecutableStructure r = SampleRecord();
    r.SkinOffset = 600;
    r.SkinSize = 3;
    const Bytes encoded = EncodeExecutableStructure(r, "CP936");
    ASSERT_EQ(encoded.size(), kExecutableStructureSize);
    EXPECT_EQ(encoded[101], 100);  // Title: 50 characters of two bytes each
    // SkinOffset is read as a signed 32-bit value at offset 976.
    EXPECT_EQ(ByteReader(encoded).I32(976), 600);
    EXPECT_EQ(DecodeExecutableStructure(encoded, "CP936"), r);
}

TEST(ExeStructure, RejectsTextThatDoesNotFitAndClampsOversizedLengthBytes) {
    // Each mutation either pushes one field past its limit or, for Header, uses a character that
    // CP936 cannot encode. The error text must name the field.
    for (auto [mutate, field] :
         std::initializer_list<std::pair<void (*)(TExecutableStructure&), const char*>>{
             {[](TExecutableStructure& r) { r.Title += "x"; }, "Title"},
             {[](TExecutableStructure& r) { r.sAppName = std::string(21, 'a'); }, "sAppName"},
             {[](TExecutableStructure& r) { r.SignKey += "k"; }, "SignKey"},
             {[](TExecutableStructure& r) { r.Header = "😀"; }, "Header"}}) {
        TExecutableStructure r = SampleRecord();
        mutate(r);
        try {
            EncodeExecutableStructure(r, "CP936");
            ADD_FAILURE() << field;
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
        }
    }
    Bytes encoded = EncodeExecutableStructure(SampleRecord(), "CP936");
    encoded[980] = 0xFF;  // sAppName claims 255 bytes of a 20-byte field
    // Decoding clamps the length to the field. The name's 8 CP936 bytes plus 12 NUL padding bytes
    // make up the full 20.
    EXPECT_EQ(DecodeExecutableStructure(encoded, "CP936").sAppName,
              "热血传奇" + std::string(12, '\0'));
    // A buffer shorter than the record, 1415 bytes here, is refused.
    EXPECT_THROW(DecodeExecutableStructure(Bytes(1415), "CP936"), FormatError);
}

TEST(AppendedConfig, UnsignedFileRecordEndsEightBytesBeforeTheEnd) {
    const Bytes skin = ToBytes("SKIN");
    const Bytes file = Pack(PeImage(), skin);
    // 600 image bytes, 4 skin bytes, 1432 bytes for the record and the 8-byte trailer.
    EXPECT_EQ(file.size(), 600 + 4 + 1432 + 8u);
    EXPECT_EQ(ByteReader(file).U32(file.size() - 8), 600u);
    // FindConfigTail counts the bytes after the trailer, which is zero when the trailer ends the
    // file.
    EXPECT_EQ(FindConfigTail(MemoryFileBytes(file)), 0);
    const TExecutableStructure r = ReadExecutableStructure(MemoryFileBytes(file), kKeys);
    TExecutableStructure expected = SampleRecord();
    expected.SkinOffset = 600;
    // The writer fills SkinOffset and SkinSize from the image size and the skin length.
    expected.SkinSize = 4;
    EXPECT_EQ(r, expected);
}

TEST(AppendedConfig, SignedFileFindsTrailerWithinTheGapWindow) {
    const Bytes packed = Pack(PeImage(), ToBytes("SKIN"));
    for (const std::size_t gap : {0, 7, 95}) {
        const Bytes file = Sign(packed, gap);
        // The tail is the gap plus the 40-byte certificate, so gaps of up to 95 bytes are found.
        EXPECT_EQ(FindConfigTail(MemoryFileBytes(file)), static_cast<std::int64_t>(gap + 40))
            << gap;
        EXPECT_EQ(ReadExecutableStructure(MemoryFileBytes(file), kKeys).Title,
                  SampleRecord().Title);
    }
    // A 96-byte gap is outside the window, so no trailer is found and the file reads as not
    // configured.
    const Bytes far = Sign(packed, 96);
    EXPECT_EQ(FindConfigTail(MemoryFileBytes(far)), 0);
    EXPECT_THROW(ReadExecutableStructure(MemoryFileBytes(far), kKeys), NotConfiguredError);
}

TEST(AppendedConfig, CertificateEntryCountsOnlyInPeFiles) {
    Bytes elf = PeImage();
    // Replacing the MZ start with an ELF magic, or breaking the PE signature, makes the
    // certificate entry count for nothing.
    ByteWriter(elf).Put(0, Bytes{0x7F, 'E', 'L', 'F'});
    Bytes no_pe_signature = PeImage();
    no_pe_signature[257] = 'X';
    // Both images give the same result: the trailer at the very end is found directly.
    for (const Bytes& image : {elf, no_pe_signature}) {
        Bytes file = Sign(Pack(image, {}), 0);  // the entry is set, but means nothing here
        file.resize(file.size() - 40);          // and the file ends with the trailer
        EXPECT_EQ(FindConfigTail(MemoryFileBytes(file)), 0);
        EXPECT_EQ(ReadExecutableStructure(MemoryFileBytes(file), kKeys).nGMNum, 1234);
    }
}

TEST(AppendedConfig, FilesWithoutConfigurationFailClearly) {
    const Bytes packed = Pack(PeImage(), {});
    Bytes no_marker = packed;
    // Changing the last trailer byte is enough to make the file count as unconfigured.
    no_marker.back() ^= 1;
    EXPECT_THROW(ReadExecutableStructure(MemoryFileBytes(no_marker), kKeys), NotConfiguredError);
    // A bare image and an empty file are also reported as unconfigured, not as format errors.
    EXPECT_THROW(ReadExecutableStructure(MemoryFileBytes(PeImage()), kKeys), NotConfiguredError);
    EXPECT_THROW(ReadExecutableStructure(MemoryFileBytes(Bytes{}), kKeys), NotConfiguredError);
    // A trailer with too few bytes in front of it for a record.
    const Bytes short_file(packed.end() - 1000, packed.end());
    // Finding a trailer without room for the record is a format error, distinct from an
    // unconfigured file.
    EXPECT_THROW(ReadExecutableStructure(MemoryFileBytes(short_file), kKeys), FormatError);
    // A certificate entry pointing far past the file.
    Bytes bogus = Sign(packed, 0);
    ByteWriter(bogus).U32(408, 0x7FFFFFF0);
    // This too is a FormatError, so a bad certificate entry is not mistaken for a missing
    // configuration.
    EXPECT_THROW(ReadExecutableStructure(MemoryFileBytes(bogus), kKeys), FormatError);
}

TEST(AppendedConfig, ReadsFromDiskIntoTheProcessWideRecord) {
    const auto path = std::filesystem::path(testing::TempDir()) / "packed_launcher.bin";
    const Bytes file = Sign(Pack(PeImage(), ToBytes("skin")), 7);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    // LoadExeInfo returns the record and also stores it as the process-wide ExeInfo read on the
    // next line.
    EXPECT_EQ(LoadExeInfo(path.string(), kKeys).sAppName, "热血传奇");
    EXPECT_EQ(ExeInfo().SkinOffset, 600);
    // Reading the same file again gives a record equal to the stored one.
    EXPECT_EQ(ReadExecutableStructure(path.string(), kKeys), ExeInfo());
    std::filesystem::remove(path);
    // A missing file raises IoError, distinct from a file without configuration.
    EXPECT_THROW(ReadExecutableStructure(path.string(), kKeys), IoError);
}

TEST(AppendedConfig, WriterRejectsImagesTheRecordCannotAddress) {
    // With an image size of 0x7FFFFFFF, the one-byte skin would end at 0x80000000, one past the
    // largest int32. This case and a negative size are both refused.
    EXPECT_THROW(BuildConfigArea(SampleRecord(), ToBytes("s"), 0x7FFFFFFF, kKeys), FormatError);
    EXPECT_THROW(BuildConfigArea(SampleRecord(), {}, -1, kKeys), FormatError);
}

}  // namespace
}  // namespace launcher::config
