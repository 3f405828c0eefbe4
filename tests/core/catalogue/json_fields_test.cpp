/*
 * Tests the JSON field readers: ReadText, ReadInt32 and ReadInt64 pull member "k" and convert it
 * by fixed rules, ParseInt32Text checks integer text, and ParseJson limits what parses. A missing
 * member or a document that is not an object reads as empty text or 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/catalogue/json_fields.hpp"

namespace launcher::catalogue {
namespace {

// Wraps a JSON value as the only member "k" of an object, so each case tests one value.
Json Member(const char* value_json) {
    return Json::parse(std::string("{\"k\":") + value_json + "}");
}

TEST(JsonFields, TextTakesStringsAsTheyStandAndOtherValuesAsJsonText) {
    // A string yields its decoded contents; any other value, including null, numbers, arrays and
    // objects, yields its compact JSON text.
    const struct {
        const char* value;
        const char* text;
    } cases[] = {
        {R"("a\"b")", "a\"b"},
        {R"("服务器")", "服务器"},
        {"7000", "7000"},
        {"-3", "-3"},
        {"1.5", "1.5"},
        {"true", "true"},
        {"null", "null"},
        {R"([1,"x"])", R"([1,"x"])"},
        {R"({"a":"啊"})", R"({"a":"啊"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadText(Member(c.value), "k"), c.text) << c.value;
    EXPECT_EQ(ReadText(Json::parse("{}"), "k"), "");
    EXPECT_EQ(ReadText(Json::parse("[1]"), "k"), "");
}

TEST(JsonFields, IntegerRules) {
    // Integer strings may carry one sign but no spaces, decimal point or hex prefix. Numbers with
    // a fraction round half to even, so 2.5 gives 2 and 3.5 gives 4. true reads as 1, and null,
    // arrays and objects read as 0. A value beyond the target width reads as 0 instead of
    // wrapping: 2147483648 is 0 as int32 but kept as int64.
    const struct {
        const char* value;
        std::int32_t as32;
        std::int64_t as64;
    } cases[] = {
        {"12", 12, 12},
        {"-12", -12, -12},
        {R"("12")", 12, 12},
        {R"("+12")", 12, 12},
        {R"("-12")", -12, -12},
        {R"("x")", 0, 0},
        {R"("")", 0, 0},
        {R"(" 12")", 0, 0},
        {R"("12 ")", 0, 0},
        {R"("1.0")", 0, 0},
        {R"("0x10")", 0, 0},
        {R"("+-1")", 0, 0},
        {"2.5", 2, 2},  // halves go to the even neighbour
        {"3.5", 4, 4},
        {"-2.5", -2, -2},
        {"2.4999", 2, 2},
        {"2.6", 3, 3},
        {"1e2", 100, 100},
        {"true", 1, 1},
        {"false", 0, 0},
        {"null", 0, 0},
        {"[5]", 0, 0},
        {R"({"a":5})", 0, 0},
        {"2147483647", 2147483647, 2147483647},
        {"-2147483648", -2147483648, -2147483648LL},
        {"2147483648", 0, 2147483648LL},  // beyond 32 bits reads as 0 there
        {"4294967301", 0, 4294967301LL},
        {R"("4294967301")", 0, 4294967301LL},
        {"9223372036854775807", 0, 9223372036854775807LL},
        {"9223372036854775808", 0, 0},  // beyond 64 bits
        {R"("99999999999999999999")", 0, 0},
        {"1e300", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadInt32(Member(c.value), "k"), c.as32) << c.value;
        EXPECT_EQ(ReadInt64(Member(c.value), "k"), c.as64) << c.value;
    }
    EXPECT_EQ(ReadInt32(Json::parse("{}"), "k"), 0);
    EXPECT_EQ(ReadInt64(Json::parse("\"s\""), "k"), 0);
}

TEST(JsonFields, IntegerText) {
    EXPECT_EQ(ParseInt32Text("7000"), 7000);
    EXPECT_EQ(ParseInt32Text("-1"), -1);
    EXPECT_EQ(ParseInt32Text("+5"), 5);
    // The text must be a whole signed decimal that fits in 32 bits. A lone sign, a decimal point,
    // words, a leading space, trailing letters and 2147483648 all give nullopt.
    for (const char* bad : {"", "-", "+", "7000.0", "true", " 1", "1a", "2147483648"}) {
        EXPECT_FALSE(ParseInt32Text(bad).has_value()) << bad;
    }
}

TEST(JsonFields, ParseRejectsNonJsonAndDeepNesting) {
    EXPECT_TRUE(ParseJson(R"({"a":[1,2]})").has_value());
    EXPECT_TRUE(ParseJson("\xEF\xBB\xBF{}").has_value());  // a UTF-8 byte-order mark is allowed
    EXPECT_FALSE(ParseJson("{").has_value());
    EXPECT_FALSE(ParseJson("not json").has_value());
    // 256 levels of nested arrays is the deepest accepted; 257 makes ParseJson give nullopt.
    EXPECT_TRUE(ParseJson(std::string(256, '[') + std::string(256, ']')).has_value());
    EXPECT_FALSE(ParseJson(std::string(257, '[') + std::string(257, ']')).has_value());
    // Brackets inside strings do not count as nesting.
    EXPECT_TRUE(ParseJson("[\"" + std::string(1000, '[') + "\\\"\"]").has_value());
}

}  // namespace
}  // namespace launcher::catalogue
