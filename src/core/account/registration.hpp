#pragma once
// The signed registration request sent to the HTTP account service.

#include <cstdint>
#include <string>
#include <string_view>

namespace launcher::profile {
class Profile;
}

namespace launcher::account {

// What the player typed (UTF-8, not trimmed) and the operator's promotion number.
struct RegistrationInput {
    std::string username;
    std::string password;
    std::string question;
    std::string answer;
    std::int32_t promote_id = 0;
};

// "[account] signing_key": 32 hexadecimal digits, used as ASCII bytes (not decoded).
// Throws SettingError when missing or malformed.
std::string SigningKey(const profile::Profile& profile);

// The eight name=value items sorted by their text without regard to case and joined with "&";
// values as typed. This is the text the service rebuilds after decoding the form.
std::string ParameterText(const RegistrationInput& input);

// The bytes that are signed: one byte per character, '?' for every character above 127.
std::string SignedAsciiForm(std::string_view utf8);

// Form-encodes UTF-8 bytes (application/x-www-form-urlencoded): letters, digits and "*-._"
// stay, a space becomes '+', every other byte becomes %XX.
std::string FormEncode(std::string_view utf8);

// The request body: the parameter items with form-encoded values, then "&sign=" and the
// HMAC-SHA1 of the ASCII form of the unescaped parameter text under `signing_key`.
// Escaping keeps a password holding '&', '=', '+' or '%' one field.
std::string RegistrationBody(const RegistrationInput& input, std::string_view signing_key);

}  // namespace launcher::account
