// The 764-byte game parameter record, byte for byte, and its enciphered form.
#include <gtest/gtest.h>

#include <string>

#include "core/launch/params_cipher.hpp"
#include "core/launch/start_game_params.hpp"
#include "core/profile/profile.hpp"
#include "core/text/encoding.hpp"

using namespace launcher;
using namespace launcher::launch;

namespace {

// The ANSI code page texts are converted to. Each Chinese character used here takes two bytes in
// it, against three in UTF-8.
constexpr const char* kCodepage = "CP936";

// A record with every field set: server name, address, key and port 7000, catalogue values and a
// 1366x768 display. Each test can then find each value at its offset.
TStartGameParams FullParams() {
    const CurrentServer server{"龙城一区", "127.0.0.1", "KEYTEXT", 7000};
    const CatalogueLaunchValues catalogue{"res", true, 3, true, 5};
    const DisplayValues display{true, false, true, 1366, 768, true};
    return MakeStartGameParams(server, catalogue, display);
}

// A text field is a length byte followed by that many bytes, so the byte at offset gives the
// length.
std::string FieldText(const Bytes& record, std::size_t offset) {
    return std::string(record.begin() + offset + 1, record.begin() + offset + 1 + record[offset]);
}

// The name and address slots take 31 bytes each (a length byte and 30 bytes) at 0 and 31. The
// key's slot runs from 62 up to 163, and the resource folder's starts at 297. The port and the
// display width and height are read as int32 at 348, 356 and 360. The remaining single bytes are
// the catalogue and display values at their fixed positions.
TEST(StartGameParams, FieldsSitAtTheirOffsets) {
    const Bytes record = EncodeStartGameParams(FullParams(), kCodepage);
    ASSERT_EQ(record.size(), 764u);
    const ByteReader in(record);
    EXPECT_EQ(FieldText(record, 0), text::Utf8ToAnsi("龙城一区", kCodepage));
    EXPECT_EQ(FieldText(record, 31), "127.0.0.1");
    EXPECT_EQ(FieldText(record, 62), "KEYTEXT");
    EXPECT_EQ(record[196], 0x01);
    EXPECT_EQ(record[197], 0x42);
    EXPECT_EQ(record[297], 4);
    EXPECT_EQ(FieldText(record, 297), "res\\");
    EXPECT_EQ(in.I32(348), 7000);
    EXPECT_EQ(std::string(record.begin() + 352, record.begin() + 356), std::string("\1\0\1\1", 4));
    EXPECT_EQ(in.I32(356), 1366);
    EXPECT_EQ(in.I32(360), 768);
    EXPECT_EQ(record[364], 1);
    EXPECT_EQ(record[372], 3);
    EXPECT_EQ(record[374], 1);
    EXPECT_EQ(record[375], 9);
    EXPECT_EQ(record[632], 5);
    EXPECT_EQ(record[634], 0);  // reserved text stays empty
}

// Every byte outside the written fields is zero. That includes the unused tail of a text slot,
// here the resource folder's after its 4 bytes.
TEST(StartGameParams, UnsetRangesAreZero) {
    const Bytes record = EncodeStartGameParams(FullParams(), kCodepage);
    const std::pair<std::size_t, std::size_t> zero_ranges[] = {{163, 196}, {198, 297}, {365, 372},
                                                               {373, 374}, {376, 632}, {633, 764}};
    for (const auto& [from, to] : zero_ranges) {
        for (std::size_t i = from; i < to; ++i)
            EXPECT_EQ(record[i], 0) << "offset " << i;
    }
    // Bytes after a text are zero too.
    for (std::size_t i = 1 + 4; i < 31; ++i)
        EXPECT_EQ(record[297 + i], 0) << 297 + i;
}

// After conversion the name slot holds at most 30 bytes, and a cut never splits a double-byte
// character. 40 ASCII letters give 30 bytes, 20 Chinese characters give 15 x 2 = 30, and "a" plus
// Chinese gives 1 + 14 x 2 = 29. The 120-byte key is cut to 100.
TEST(StartGameParams, LongTextsAreCutToWholeCharacters) {
    struct Case {
        std::string name;
        std::string expected;
    };
    const std::string forty(40, 'N');
    const std::string chinese20 = [] {
        std::string s;
        for (int i = 0; i < 20; ++i)
            s += "区";
        return s;
    }();
    const Case cases[] = {
        {forty, std::string(30, 'N')},
        {chinese20, chinese20.substr(0, 15 * 3)},              // 15 double-byte characters
        {"a" + chinese20, "a" + chinese20.substr(0, 14 * 3)},  // 29 bytes, no half character
    };
    for (const Case& c : cases) {
        TStartGameParams params;
        params.ServerName = c.name;
        params.ServerKey = std::string(120, 'k');
        const Bytes record = EncodeStartGameParams(params, kCodepage);
        EXPECT_EQ(text::AnsiToUtf8(FieldText(record, 0), kCodepage), c.expected);
        EXPECT_EQ(record[62], 100);
        EXPECT_EQ(record[31], 0);  // the address field is untouched
    }
}

// A backslash is added only when the folder does not already end with one; inner backslashes are
// kept.
TEST(StartGameParams, ResourceFolderGetsOneTrailingBackslash) {
    const std::pair<std::string, std::string> cases[] = {
        {"res", "res\\"}, {"VeskResource\\", "VeskResource\\"}, {"a\\b", "a\\b\\"}};
    for (const auto& [folder, expected] : cases) {
        EXPECT_EQ(MakeStartGameParams({}, {folder}, {}).ResFolder, expected);
    }
}

// Decoding gives back the full record. 763 bytes are rejected with FormatError. A length byte
// larger than its slot, 200 here, reads as the slot's 30 text bytes.
TEST(StartGameParams, DecodeReadsBackWhatEncodeWrote) {
    const TStartGameParams params = FullParams();
    EXPECT_EQ(DecodeStartGameParams(EncodeStartGameParams(params, kCodepage), kCodepage), params);
    EXPECT_THROW(DecodeStartGameParams(Bytes(763), kCodepage), FormatError);
    Bytes record(764);
    record[0] = 200;  // a length byte beyond its field reads as the whole field
    std::fill(record.begin() + 1, record.begin() + 31, 'x');
    EXPECT_EQ(DecodeStartGameParams(record, kCodepage).ServerName, std::string(30, 'x'));
}

// The password comes from the embedded profile. The 764-byte record enciphers to 1032 Base64
// characters ending in two pads, which carry 1032 / 4 x 3 - 2 = 772 bytes. Deciphering must give
// back the same 764 bytes, and text that is not Base64 throws FormatError.
TEST(StartGameParams, EncipheredFormIs1032Base64Characters) {
    const std::string password =
        profile::Profile::Embedded().Require("blowfish", "game_param_password");
    const Bytes record = EncodeStartGameParams(FullParams(), kCodepage);
    const std::string text = EncipherStartGameParams(record, password);
    EXPECT_EQ(text.size(), 1032u);
    EXPECT_EQ(text.substr(1030), "==");
    EXPECT_EQ(DecipherStartGameParams(text, password), record);
    EXPECT_THROW(DecipherStartGameParams("not base64!", password), FormatError);
}

}  // namespace
