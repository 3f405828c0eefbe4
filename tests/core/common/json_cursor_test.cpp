// The JSON pull reader: what it accepts, what it refuses, and the values it reads.
#include "core/common/json_cursor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/error.hpp"

namespace launcher {
namespace {

// A text counts as accepted when one whole value can be skipped and End then finds nothing else.
// Any FormatError on the way means refusal.
bool Accepts(const std::string& text) {
    try {
        JsonCursor cursor(text);
        cursor.Skip();
        cursor.End();
        return true;
    } catch (const FormatError&) {
        return false;
    }
}

// Besides the grammar, strings must be valid UTF-8 with no raw control characters or lone
// surrogates. Nesting 100 arrays deep is accepted, while 129 is refused.
TEST(JsonCursor, AcceptsStrictJsonOnly) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {R"({"a":[1,-2.5e+3,true,false,null,{}],"b":{"c":[]}})", true},
        {" \t\r\n[ 0 , -0.0 , 1E9 ] \n", true},
        {"\"\xe5\x9c\xb0\"", true},
        {"", false},
        {"{", false},
        {"[1,]", false},
        {"{\"a\" 1}", false},
        {"{a:1}", false},
        {"[01]", false},
        {"[1.]", false},
        {"[.5]", false},
        {"[1e]", false},
        {"[tru]", false},
        {"[1] [2]", false},
        {"\"tab\there\"", false},
        {"\"\\x\"", false},
        {"\"\\ud800\"", false},           // lone surrogate
        {"\"\xc0\xaf\"", false},           // overlong '/'
        {"\"\xed\xa0\x80\"", false},       // encoded surrogate
        {"\"\xf4\x90\x80\x80\"", false},   // past U+10FFFF
        {"\"\xe5\x9c\"", false},           // cut short
        {std::string(129, '[') + std::string(129, ']'), false},
        {std::string(100, '[') + std::string(100, ']'), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Accepts(c.text), c.valid) << c.text;
}

TEST(JsonCursor, ReadsMembersStringsAndWholeNumbers) {
    JsonCursor cursor(
        R"({"s":"a\"\\\/\n\u00e9\ud83d\ude00","n":-9223372036854775808,"skip":{"x":[1,{}]},"l":[7,8],)"
        R"("raw": [ {"u" : "\u0041"} , 2 ]})");
    std::string text;
    std::vector<std::string_view> raw;
    std::int64_t number = 0;
    std::vector<std::int64_t> list;
    // The callback gets each key and must consume that key's value itself, by reading it, by
    // walking it with Array, or by passing over it with Skip.
    cursor.Object([&](std::string_view key) {
        if (key == "s")
            text = cursor.String();
        else if (key == "n")
            number = cursor.WholeNumber();
        else if (key == "l")
            cursor.Array([&] { list.push_back(cursor.WholeNumber()); });
        else if (key == "raw")
            cursor.Array([&] { raw.push_back(cursor.Raw()); });
        else
            cursor.Skip();
    });
    cursor.End();
    EXPECT_EQ(text, "a\"\\/\n\xc3\xa9\xf0\x9f\x98\x80");
    // INT64_MIN itself is within range and is read exactly.
    EXPECT_EQ(number, INT64_MIN);
    EXPECT_EQ(list, (std::vector<std::int64_t>{7, 8}));
    EXPECT_EQ(raw, (std::vector<std::string_view>{R"({"u" : "\u0041"})", "2"}));

    // WholeNumber refuses fractions, exponents and anything past the int64 range;
    // 9223372036854775808 is one above the largest int64.
    for (const char* bad : {"1.5", "1e3", "9223372036854775808", "99999999999999999999"}) {
        JsonCursor whole(bad);
        EXPECT_THROW(whole.WholeNumber(), FormatError) << bad;
    }
}

}  // namespace
}  // namespace launcher
