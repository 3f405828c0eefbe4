// The version block that ELF programs carry, read back from this test program itself and from
// minimal 32- and 64-bit ELF images.
#include <gtest/gtest.h>

#include <string>

#include "platform/pe/elf_section.hpp"
#include "platform/pe/file_version.hpp"
#include "platform/pe/version_block.hpp"
#include "platform/pe/version_info.hpp"

// Gives this test program its own version block; the first test reads it back from its own
// executable, so this description and version text must match what that test expects.
LAUNCHER_VERSION_SECTION(u"游戏登陆器", u"0.1.0.0", 0, 1, 0, 0);

using namespace launcher;

namespace {

constexpr pe::VersionBlockFields kFields{u"game Module", u"1.0.6", {1, 0, 6, 0}};

TEST(VersionSection, ThisProgramCarriesItsVersionBlock) {
    // The running executable is an ELF program, not a PE file, yet its description and version are
    // still found.
    EXPECT_EQ(pe::GetFileDescription("/proc/self/exe"), "游戏登陆器");
    EXPECT_EQ(pe::GetFileVersion("/proc/self/exe"), "0.1.0.0");
    EXPECT_FALSE(pe::IsPeFile("/proc/self/exe"));
}

TEST(VersionSection, BlockQueriesIgnoreCaseAndFollowTheFirstTranslation) {
    const pe::VersionBlock block = pe::BuildVersionBlock(kFields);
    const pe::VersionInfo info = pe::ParseVersionInfo(block);
    // BuildVersionBlock writes exactly one translation, and the string table is keyed by that
    // value as eight lowercase hex digits: 0x080404B0 becomes "080404b0".
    ASSERT_EQ(info.translations, std::vector<std::uint32_t>{0x080404B0u});
    ASSERT_EQ(info.tables.size(), 1u);
    EXPECT_EQ(info.tables[0].key, "080404b0");
    // Key lookup ignores case, and a key the table lacks, as Comments below, yields empty text
    // rather than a failure.
    EXPECT_EQ(info.Query("FILEDESCRIPTION"), "game Module");
    EXPECT_EQ(info.Query("FileVersion"), "1.0.6");
    EXPECT_EQ(info.Query("Comments"), "");
}

// A little-endian ELF image holding the section name table and one ".rsrc_version" section.
Bytes MinimalElf(bool wide, ByteView contents) {
    // The length is given because the text holds NULs; ".shstrtab" starts at offset 1 and
    // ".rsrc_version" at 11, the name offsets written into the section entries below.
    const std::string names = std::string("\0.shstrtab\0.rsrc_version\0", 25);
    const std::size_t header = wide ? 64 : 52, entry = wide ? 64 : 40;
    const std::size_t names_at = header, data_at = names_at + names.size();
    // The section table is aligned up to 8 bytes: with 64-bit headers and empty contents, data_at
    // is 64 + 25 = 89 and the table starts at 96.
    const std::size_t table_at = (data_at + contents.size() + 7) & ~std::size_t{7};
    Bytes image(table_at + 3 * entry);
    ByteWriter out(image);
    out.Put(0, ToBytes("\x7f"
                       "ELF"));
    out.U8(4, wide ? 2 : 1);
    out.U8(5, 1);
    out.Put(names_at, ToBytes(names));
    out.Put(data_at, contents);
    // Writes a 4-byte field in 32-bit images; in 64-bit images the field is 8 bytes, the value in
    // the low half and zero in the high half.
    const auto word = [&](std::size_t at, std::size_t v) {
        wide ? (out.U32(at, static_cast<std::uint32_t>(v)), out.U32(at + 4, 0))
             : out.U32(at, static_cast<std::uint32_t>(v));
    };
    word(wide ? 0x28 : 0x20, table_at);
    out.U16(wide ? 0x3A : 0x2E, static_cast<std::uint16_t>(entry));
    out.U16(wide ? 0x3C : 0x30, 3);
    out.U16(wide ? 0x3E : 0x32, 1);
    const std::size_t offset_field = wide ? 0x18 : 0x10, size_field = wide ? 0x20 : 0x14;
    const std::size_t sections[][3] = {{1, names_at, names.size()}, {11, data_at, contents.size()}};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t at = table_at + entry * (i + 1);
        out.U32(at, static_cast<std::uint32_t>(sections[i][0]));
        // Type 3 marks the name table as a string table, type 1 the version block as plain data.
        out.U32(at + 4, i == 0 ? 3 : 1);
        word(at + offset_field, sections[i][1]);
        word(at + size_field, sections[i][2]);
    }
    return image;
}

TEST(VersionSection, FoundInThirtyTwoAndSixtyFourBitImages) {
    const pe::VersionBlock block = pe::BuildVersionBlock(kFields);
    for (bool wide : {false, true}) {
        const Bytes image = MinimalElf(wide, block);
        const auto section = pe::FindElfSection(pe::MemoryImage(image), ".rsrc_version");
        ASSERT_TRUE(section) << wide;
        EXPECT_EQ(section->size(), block.size());
        const auto info = pe::ReadVersionInfo(image);
        ASSERT_TRUE(info) << wide;
        EXPECT_EQ(info->Query("FileDescription"), "game Module");
        // A name that is only a prefix of ".rsrc_version" does not match.
        EXPECT_FALSE(pe::FindElfSection(pe::MemoryImage(image), ".rsrc"));
        // Every truncated prefix of the image is read too; the results are ignored, so these reads
        // only need to return.
        for (std::size_t n = 0; n < image.size(); ++n) {
            pe::ReadVersionInfo(ByteView(image).first(n));
        }
    }
}

}  // namespace
