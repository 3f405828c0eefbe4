/*
 * Validates the fields of the account forms and returns the first refusal as message text,
 * caption, icon and the name of the control to focus, or nothing when every check passes. Each
 * checker tests fields in a fixed order and stops at the first failure, so the player sees one
 * message at a time. Blank-trimming works on raw bytes. Character counts and Chinese detection
 * first convert the text to UTF-16 with text::Utf8ToUtf16.
 */
#include "core/account/input_checks.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "core/text/encoding.hpp"

namespace launcher::account {

namespace {

constexpr std::string_view kInfoCaption = "提示信息";
constexpr std::string_view kHintCaption = "提示";

// Inclusive code point ranges of Chinese characters (radicals, strokes, ideographs, the
// private-use blocks input methods map them to, and the extension planes).
constexpr std::array<std::pair<char32_t, char32_t>, 20> kChineseRanges = {{
    {0x2E80, 0x2EF3},   {0x2F00, 0x2FD5},   {0x2FF0, 0x2FFB},   {0x3007, 0x3007},
    {0x3105, 0x312F},   {0x31A0, 0x31BA},   {0x31C0, 0x31E3},   {0x3400, 0x4DB5},
    {0x4E00, 0x9FEF},   {0xE400, 0xE5E8},   {0xE600, 0xE6CF},   {0xE815, 0xE86F},
    {0xF900, 0xFAD9},   {0x20000, 0x2A6D6}, {0x2A700, 0x2B734}, {0x2B740, 0x2B81D},
    {0x2B820, 0x2CEA1}, {0x2CEB0, 0x2EBE0}, {0x2F800, 0x2FA1D}, {0x30000, 0x3134A},
}};

// Space and the ASCII control bytes count as blank; bytes from 0x80 up are never blank, so
// trimming cannot cut into a multi-byte UTF-8 character.
bool IsBlank(char byte) {
    return static_cast<unsigned char>(byte) <= 0x20;
}

// Both ends of every range are inclusive, and the ranges are scanned linearly.
bool IsChinese(char32_t code) {
    return std::any_of(kChineseRanges.begin(), kChineseRanges.end(), [code](const auto& range) {
        return code >= range.first && code <= range.second;
    });
}

bool IsEmptyTrimmed(std::string_view text) {
    return TrimBlanks(text).empty();
}

// The count is taken after trimming, so "  abc12 " counts 5 characters and is shorter than 6.
bool ShorterThan(std::string_view text, std::size_t characters) {
    return CharacterCount(TrimBlanks(text)) < characters;
}

// With no focus argument the refusal names no control, and the icon is always information.
InputRefusal Refuse(std::string_view text, std::string_view caption, std::string_view focus = {}) {
    return InputRefusal{std::string(text), caption, MessageIcon::kInformation, focus};
}

}  // namespace

std::string_view TrimBlanks(std::string_view utf8) {
    while (!utf8.empty() && IsBlank(utf8.front()))
        utf8.remove_prefix(1);
    while (!utf8.empty() && IsBlank(utf8.back()))
        utf8.remove_suffix(1);
    return utf8;
}

std::size_t CharacterCount(std::string_view utf8) {
    // Invalid bytes become one U+FFFD each; a pair of surrogates is one character.
    const std::u16string units = text::Utf8ToUtf16(utf8);
    // The result is the UTF-16 unit count minus the low surrogates. For "a😀" there are 3 units,
    // one of them a low surrogate, so the count is 2.
    return units.size() -
           static_cast<std::size_t>(std::count_if(units.begin(), units.end(), [](char16_t unit) {
               return unit >= 0xDC00 && unit <= 0xDFFF;
           }));
}

bool ContainsChineseCharacter(std::string_view utf8) {
    const std::u16string units = text::Utf8ToUtf16(utf8);
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t code = units[i];
        const bool high = code >= 0xD800 && code <= 0xDBFF;
        // A valid pair combines into one code point. D840 DC00 gives 0x10000 + (0x40 << 10) + 0 =
        // 0x20000, the first extension range. A high surrogate with no low one after it is tested
        // alone, and it lies in no range.
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (IsChinese(code))
            return true;
    }
    return false;
}

bool IsAccountKey(char32_t character) {
    return IsDigitKey(character) || (character >= U'A' && character <= U'Z') ||
           (character >= U'a' && character <= U'z');
}

bool IsDigitKey(char32_t character) {
    return character >= U'0' && character <= U'9';
}

std::optional<InputRefusal> CheckNewAccount(const NewAccountFields& fields) {
    if (IsEmptyTrimmed(fields.account))
        return Refuse("账号必须输入！", kInfoCaption, "edID");
    if (ShorterThan(fields.account, 6))
        return Refuse("账号长度必须大于6位！", kInfoCaption, "edID");
    if (IsEmptyTrimmed(fields.password))
        return Refuse("密码不可为空！", kInfoCaption, "edPwd");
    if (ShorterThan(fields.password, 6))
        return Refuse("密码长度必须大于6位！", kInfoCaption, "edPwd");
    // The passwords are compared untrimmed, so "secret1" and "secret1 " do not match.
    if (fields.password != fields.password_again)
        return Refuse("两次密码输入不一致！", kInfoCaption, "edPwd");
    // The Chinese test comes after the length checks, so a short Chinese account gets the length
    // message first.
    if (ContainsChineseCharacter(fields.account))
        return InputRefusal{"账号不支持中文.", kHintCaption, MessageIcon::kError, "edID"};
    return std::nullopt;
}

std::optional<InputRefusal> CheckChangePassword(const ChangePasswordFields& fields) {
    if (IsEmptyTrimmed(fields.account))
        return Refuse("帐号必须输入", kHintCaption);
    if (IsEmptyTrimmed(fields.old_password))
        return Refuse("旧密码必须输入", kHintCaption);
    // A blank new password and a mismatched one share a single message.
    if (IsEmptyTrimmed(fields.new_password) || fields.new_password != fields.new_password_again)
        return Refuse("两次新密码必须输入且必须保持一致", kHintCaption);
    // The passwords are compared after trimming, so " abc123" and "abc123 " count as the same
    // password.
    if (TrimBlanks(fields.old_password) == TrimBlanks(fields.new_password))
        return Refuse("密码修改时新旧密码不能完全一致", kHintCaption);
    return std::nullopt;
}

std::optional<InputRefusal> CheckGetBackPassword(const GetBackPasswordFields& fields) {
    // The array order is the order the messages come in; the first blank field wins.
    const std::pair<std::string_view, std::string_view> order[] = {
        {fields.account, "帐号不能为空"},        {fields.birthday, "生日不能为空"},
        {fields.question1, "问题1不能为空"},     {fields.question2, "问题2不能为空"},
        {fields.answer1, "答案1不能为空"},       {fields.answer2, "答案2不能为空"},
        {fields.new_password, "新密码不能为空"},
    };
    for (const auto& [text, message] : order) {
        if (IsEmptyTrimmed(text))
            return Refuse(message, kHintCaption);
    }
    return std::nullopt;
}

std::optional<InputRefusal> CheckPhoneRegistration(const PhoneRegistrationFields& fields) {
    if (IsEmptyTrimmed(fields.phone))
        return Refuse("手机号必须输入！", kInfoCaption, "edID");
    // The length is counted after trimming, so 10 digits are refused here.
    if (ShorterThan(fields.phone, 11))
        return Refuse("手机号长度必须大于11位！", kInfoCaption, "edID");
    if (IsEmptyTrimmed(fields.code))
        return Refuse("密码不可为空！", kInfoCaption, "edPwd");
    // This test runs on the untrimmed phone number, so a number with surrounding spaces passes the
    // length check and is refused here. The unsigned char cast keeps bytes from 0x80 up from
    // widening to negative values.
    const bool digits_only = std::all_of(fields.phone.begin(), fields.phone.end(), [](char c) {
        return IsDigitKey(static_cast<unsigned char>(c));
    });
    if (!digits_only)
        return InputRefusal{"手机号必须是数字.", kHintCaption, MessageIcon::kError, "edID"};
    return std::nullopt;
}

}  // namespace launcher::account
