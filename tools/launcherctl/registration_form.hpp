#pragma once
// What the local account service reads from a registration request: the form-encoded body
// decoded into the player's input and the signature sent with it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/account/registration.hpp"

namespace launcherctl {

using FormItems = std::vector<std::pair<std::string, std::string>>;

// Decodes an application/x-www-form-urlencoded body ('+' is a space, %XX a byte). No value for
// a broken %XX escape or an item without '='.
std::optional<FormItems> DecodeForm(std::string_view body);

struct ReceivedRegistration {
    launcher::account::RegistrationInput input;
    std::string sign;
};

// The registration a body carries, or why it carries none: each of the eight items and "sign"
// exactly once and nothing else, the fixed items with their fixed values, a decimal 32-bit
// promotion number and UTF-8 text throughout.
std::variant<ReceivedRegistration, std::string> ReadRegistration(std::string_view body);

// Whether `sign` is the signature the launcher makes over the rebuilt parameter text.
bool SignatureMatches(const ReceivedRegistration& registration, std::string_view signing_key);

}  // namespace launcherctl
