/*
 * Tests the account input checks: blank trimming, character counting, Chinese-character detection
 * at the edges of each range, the keypress filters, and the result of each form check. A form
 * check returns nullopt when every field passes, and otherwise one InputRefusal carrying text,
 * caption, icon and the control to focus. The cases pin both the messages and the order in which
 * fields are checked.
 */
#include "core/account/input_checks.hpp"

#include <gtest/gtest.h>

namespace launcher::account {
namespace {

// Builds the information-icon refusal most cases expect; the focus control defaults to none.
InputRefusal Info(std::string_view text, std::string_view caption, std::string_view focus = {}) {
    return {std::string(text), caption, MessageIcon::kInformation, focus};
}

TEST(InputChecks, TrimCountAndChineseTest) {
    // Control bytes below 0x20 are trimmed at both ends, and the inner space is kept.
    EXPECT_EQ(TrimBlanks(" \t\r\n a b \x01\x1f "), "a b");
    // The literal is split so the x is not read as a further hex digit of the escape.
    EXPECT_EQ(TrimBlanks("\x7f"
                         "x"),
              "\x7f"
              "x");  // DEL is not trimmed
    EXPECT_EQ(CharacterCount("abc"), 3u);
    // Counts UTF-8 characters, not bytes: nine bytes here count as three.
    EXPECT_EQ(CharacterCount("中文字"), 3u);
    EXPECT_EQ(CharacterCount("\xF0\xA0\x80\x80"
                             "a"),
              2u);                              // U+20000 is one character
    EXPECT_EQ(CharacterCount("\xFF\xFE"), 2u);  // invalid bytes count once each

    // Each accepted range is pinned by its last member inside and its first member outside, for
    // example U+2EF3 in and U+2EF4 out. U+3007 is accepted on its own while U+3006 and U+3008 are
    // not. One matching character anywhere is enough, as "ab\U00020000" shows, and the fullwidth z
    // is not matched.
    const struct {
        const char* text;
        bool chinese;
    } cases[] = {
        {"player01", false},    {"\u2E80", true},
        {"\u2EF3", true},       {"\u2EF4", false},
        {"\u3006", false},      {"\u3007", true},
        {"\u3008", false},      {"\u4DB5", true},
        {"\u4DB6", false},      {"\u4E00", true},
        {"\u9FEF", true},       {"\u9FF0", false},
        {"\uE400", true},       {"\uE5E9", false},
        {"\uE815", true},       {"\uFAD9", true},
        {"\uFADA", false},      {"\U0001FFFF", false},
        {"ab\U00020000", true}, {"\U0002A6D7", false},
        {"\U0002CEB0", true},   {"\U0003134A", true},
        {"\U0003134B", false},  {"\xED\xA0\x80", false},  // a lone surrogate's bytes
        {"ｚ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainsChineseCharacter(c.text), c.chinese) << c.text;
}

// Only ASCII letters and digits pass. The punctuation right next to those ranges, and fullwidth
// forms, are refused, and the digit filter refuses the fullwidth one.
TEST(InputChecks, TypingFilters) {
    for (char32_t c : {U'0', U'9', U'a', U'z', U'A', U'Z'})
        EXPECT_TRUE(IsAccountKey(c));
    for (char32_t c : {U' ', U'_', U'@', U'/', U':', U'`', U'{', U'中', U'ａ'})
        EXPECT_FALSE(IsAccountKey(c));
    EXPECT_TRUE(IsDigitKey(U'5'));
    for (char32_t c : {U'a', U'+', U'１'})
        EXPECT_FALSE(IsDigitKey(c));
}

// The account is checked before the password. Its length is measured after trimming, so "  abcde
// " counts five. "12345 " is refused while "123456" passes, so the trailing blank does not count
// toward length. The confirmation is compared untrimmed, so "123456 " does not match.
TEST(InputChecks, NewAccount) {
    const std::string_view info = "提示信息";
    const struct {
        NewAccountFields fields;
        std::optional<InputRefusal> expected;
    } cases[] = {
        {{"", "secret1", "secret1"}, Info("账号必须输入！", info, "edID")},
        {{" \t ", "secret1", "secret1"}, Info("账号必须输入！", info, "edID")},
        {{"abcde", "secret1", "secret1"}, Info("账号长度必须大于6位！", info, "edID")},
        {{"  abcde  ", "secret1", "secret1"}, Info("账号长度必须大于6位！", info, "edID")},
        {{"abcdef", "", ""}, Info("密码不可为空！", info, "edPwd")},
        {{"abcdef", "12345 ", "12345 "}, Info("密码长度必须大于6位！", info, "edPwd")},
        {{"abcdef", "123456", "123456 "}, Info("两次密码输入不一致！", info, "edPwd")},
        {{"abcdef", "123456", "123456"}, std::nullopt},
        {{" player01 ", "secret 1", "secret 1"}, std::nullopt},  // sent with its spaces
        {{"玩家玩家玩家", "123456", "123456"},
         InputRefusal{"账号不支持中文.", "提示", MessageIcon::kError, "edID"}},
        {{"abc\U00020000de", "123456", "123456"},
         InputRefusal{"账号不支持中文.", "提示", MessageIcon::kError, "edID"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckNewAccount(c.fields), c.expected) << c.fields.account;
}

// These refusals carry no focus control.
TEST(InputChecks, ChangePassword) {
    const std::string_view hint = "提示";
    const struct {
        ChangePasswordFields fields;
        std::optional<InputRefusal> expected;
    } cases[] = {
        {{" ", "old", "new", "new"}, Info("帐号必须输入", hint)},
        {{"id", "\t", "new", "new"}, Info("旧密码必须输入", hint)},
        {{"id", "old", " ", " "}, Info("两次新密码必须输入且必须保持一致", hint)},
        {{"id", "old", "new", "new "}, Info("两次新密码必须输入且必须保持一致", hint)},
        {{"id", "same", " same ", " same "}, Info("密码修改时新旧密码不能完全一致", hint)},
        {{"id", "old", "new", "new"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckChangePassword(c.fields), c.expected) << c.fields.old_password;
}

TEST(InputChecks, GetBackPasswordChecksInOrder) {
    const GetBackPasswordFields full{"id", "1990", "q1", "a1", "q2", "a2", "new"};
    EXPECT_EQ(CheckGetBackPassword(full), std::nullopt);
    // Emptying one field after another gives the messages in the fixed order.
    const struct {
        // A pointer to member lets one loop blank each field in turn.
        std::string_view GetBackPasswordFields::*field;
        const char* text;
    } order[] = {
        {&GetBackPasswordFields::account, "帐号不能为空"},
        {&GetBackPasswordFields::birthday, "生日不能为空"},
        {&GetBackPasswordFields::question1, "问题1不能为空"},
        {&GetBackPasswordFields::question2, "问题2不能为空"},
        {&GetBackPasswordFields::answer1, "答案1不能为空"},
        {&GetBackPasswordFields::answer2, "答案2不能为空"},
        {&GetBackPasswordFields::new_password, "新密码不能为空"},
    };
    // One empty field gives its message; several give the first one's in the fixed order.
    for (const auto& step : order) {
        GetBackPasswordFields fields = full;
        // Blanks and tabs alone count as empty.
        fields.*step.field = " \t";
        EXPECT_EQ(CheckGetBackPassword(fields), Info(step.text, "提示"));
    }
    GetBackPasswordFields fields = full;
    fields.new_password = fields.answer1 = fields.question2 = "";
    // question2 comes before answer1 in the check order, so it is the message reported when all
    // three are empty.
    EXPECT_EQ(CheckGetBackPassword(fields), Info("问题2不能为空", "提示"));
}

// A 10-digit phone is refused on length and an 11-digit one passes. The digit test refuses a
// leading space, so the phone is not trimmed for it, and a blank password is refused.
TEST(InputChecks, PhoneRegistration) {
    const std::string_view info = "提示信息";
    const struct {
        PhoneRegistrationFields fields;
        std::optional<InputRefusal> expected;
    } cases[] = {
        {{"", "1234"}, Info("手机号必须输入！", info, "edID")},
        {{"1380013800", "1234"}, Info("手机号长度必须大于11位！", info, "edID")},
        {{"13800138000", " "}, Info("密码不可为空！", info, "edPwd")},
        {{"13800138000", "1234"}, std::nullopt},
        {{"1380013800a", "1234"},
         InputRefusal{"手机号必须是数字.", "提示", MessageIcon::kError, "edID"}},
        {{" 13800138000", "1234"},
         InputRefusal{"手机号必须是数字.", "提示", MessageIcon::kError, "edID"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckPhoneRegistration(c.fields), c.expected) << c.fields.phone;
}

}  // namespace
}  // namespace launcher::account
