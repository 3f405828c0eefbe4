#pragma once
// The account dialogs' input checks as plain functions: each returns the message the player is
// shown and the field that takes the focus, or nothing when the input passes.

#include <optional>
#include <string>
#include <string_view>

#include "core/account/registration_reply.hpp"

namespace launcher::account {

struct InputRefusal {
    std::string text;
    std::string_view caption;
    MessageIcon icon = MessageIcon::kInformation;
    std::string_view focus;  // the object name of the field to focus; empty: none

    bool operator==(const InputRefusal&) const = default;
};

// Drops leading and trailing blanks and control characters (code points up to U+0020).
std::string_view TrimBlanks(std::string_view utf8);
// Characters (code points) of UTF-8 text; an invalid byte counts as one character.
std::size_t CharacterCount(std::string_view utf8);
// True when a character of the text lies in one of the Chinese-character ranges.
bool ContainsChineseCharacter(std::string_view utf8);

// Typing filters: the account field takes ASCII letters and digits, the telephone fields digits.
bool IsAccountKey(char32_t character);
bool IsDigitKey(char32_t character);

// Texts as typed (UTF-8, not trimmed); the checks trim where they need to.
struct NewAccountFields {
    std::string_view account, password, password_again;
};
std::optional<InputRefusal> CheckNewAccount(const NewAccountFields& fields);

struct ChangePasswordFields {
    std::string_view account, old_password, new_password, new_password_again;
};
std::optional<InputRefusal> CheckChangePassword(const ChangePasswordFields& fields);

struct GetBackPasswordFields {
    std::string_view account, birthday, question1, answer1, question2, answer2, new_password;
};
std::optional<InputRefusal> CheckGetBackPassword(const GetBackPasswordFields& fields);

struct PhoneRegistrationFields {
    std::string_view phone, code;
};
std::optional<InputRefusal> CheckPhoneRegistration(const PhoneRegistrationFields& fields);

}  // namespace launcher::account
