/*
 * These tests check UTF-8 to UTF-16 conversion and back, including surrogate pairs and
 * little-endian UTF-16 bytes, U+FFFD for invalid input, and the CP936 code page, with ? for
 * characters it lacks and SettingError for an unknown code page name.
 */
#include "core/text/encoding.hpp"

#include <gtest/gtest.h>

namespace launcher::text {
namespace {

TEST(Encoding, Utf16RoundTripIncludingSurrogatePairs) {
    const std::string text = "服务器Ab😀";
    const std::u16string wide = Utf8ToUtf16(text);
    // The three Chinese characters and two letters take one unit each, and the emoji takes a
    // surrogate pair.
    EXPECT_EQ(wide.size(), 3u + 2u + 2u);
    EXPECT_EQ(Utf16ToUtf8(wide), text);
    EXPECT_EQ(Utf16ToUtf8(Utf16FromLeBytes(Utf16LeBytes(wide))), text);
}

TEST(Encoding, InvalidInputBecomesReplacementCharacter) {
    EXPECT_EQ(Utf8ToUtf16("a\xff" "b"), u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16("\xe6\x9c"), u"\uFFFD\uFFFD");  // truncated sequence
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

TEST(Encoding, OddUtf16ByteIsDropped) {
    const Bytes bytes = {'A', 0, 'B'};
    EXPECT_EQ(Utf16FromLeBytes(bytes), u"A");
}

TEST(Encoding, AnsiCodePageCp936) {
    const std::string gbk = Utf8ToAnsi("服务器A", "CP936");
    EXPECT_EQ(gbk, "\xB7\xFE\xCE\xF1\xC6\xF7" "A");
    EXPECT_EQ(AnsiToUtf8(gbk, "CP936"), "服务器A");
    EXPECT_EQ(Utf8ToAnsi("a😀b", "CP936"), "a?b");  // not in the code page
    EXPECT_EQ(AnsiToUtf8("a\xFF", "CP936"), "a\uFFFD");
    EXPECT_THROW(Utf8ToAnsi("a", "NO-SUCH-CODEPAGE"), SettingError);
}

}  // namespace
}  // namespace launcher::text
