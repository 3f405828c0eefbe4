/*
 * Builds the signed body of a registration request. SortedItems puts the player's fields and the
 * fixed values in a case-insensitive order of their "name=value" text. Join links them with '&',
 * once with the values as typed (the text that is signed) and once form-encoded (the text that is
 * sent). The signature is an HMAC-SHA1 over the joined text reduced to one byte per character, so
 * the signed order and the sent order must match. SigningKey checks the profile's key before
 * RegistrationBody uses it.
 */
#include "core/account/registration.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "core/account/hmac_sha1.hpp"
#include "core/common/error.hpp"
#include "core/profile/profile.hpp"
#include "core/text/encoding.hpp"

namespace launcher::account {
namespace {

using Item = std::pair<std::string, std::string>;  // name, value

// Both bytes go through std::tolower as unsigned char, so "Answer" and "answer" tie and bytes
// above 127 stay valid arguments for tolower.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

// Sorted by the item text "name=value"; the names are distinct, so the order is fixed.
std::vector<Item> SortedItems(const RegistrationInput& input) {
    std::vector<Item> items = {
        {"username", input.username},
        {"password", input.password},
        {"question", input.question},
        {"answer", input.answer},
        {"type", "1"},
        {"game_id", "1"},
        {"appid", "10001"},
        {"promote_id", std::to_string(input.promote_id)},
    };
    // No item name is a prefix of another, so the names alone decide the order: answer, appid,
    // game_id, password, promote_id, question, type, username.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return LessIgnoringCase(a.first + "=" + a.second, b.first + "=" + b.second);
    });
    return items;
}

// Only the values pass through `value`; names are written unchanged, and '&' goes between items
// only, never before the first.
template <typename ValueFn>
std::string Join(const std::vector<Item>& items, ValueFn value) {
    std::string joined;
    for (const auto& [name, raw] : items) {
        if (!joined.empty()) {
            joined += '&';
        }
        joined += name + "=" + value(raw);
    }
    return joined;
}

// The identity transform, used for the unescaped text that is signed.
std::string AsTyped(const std::string& value) {
    return value;
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

// The key must be exactly 32 characters, all hexadecimal digits, so an empty or 31-character key
// throws; the text itself is returned, not decoded bytes.
std::string SigningKey(const profile::Profile& profile) {
    std::string key = profile.Require("account", "signing_key");
    const bool hex =
        std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    if (key.size() != 32 || !hex) {
        throw SettingError("[account] signing_key must be 32 hexadecimal digits");
    }
    return key;
}

std::string ParameterText(const RegistrationInput& input) {
    return Join(SortedItems(input), AsTyped);
}

// Works on UTF-16 units so that one character gives one byte: "aé" becomes "a?", and a character
// stored as a surrogate pair also becomes a single '?'.
std::string SignedAsciiForm(std::string_view utf8) {
    const std::u16string units = text::Utf8ToUtf16(utf8);
    std::string ascii;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // A surrogate pair is one character, so one '?'.
        if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
            // Skips the low unit; the high unit that remains is above 0x7F, so it is written as
            // the one '?'.
            ++i;
        }
        ascii += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return ascii;
}

// Escapes byte by byte, so a two-byte UTF-8 character gives two %XX groups; "a b&" becomes
// "a+b%26".
std::string FormEncode(std::string_view utf8) {
    static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string encoded;
    for (const unsigned char c : utf8) {
        // The c < 0x80 test keeps a locale in which isalnum accepts high bytes from letting them
        // through unescaped.
        if (std::isalnum(c) != 0 && c < 0x80) {
            encoded += static_cast<char>(c);
        } else if (c == '*' || c == '-' || c == '.' || c == '_') {
            encoded += static_cast<char>(c);
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            // High nibble first, in upper-case hexadecimal: '&' (0x26) gives "%26".
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

// The items are sorted once and joined twice, so the signed text and the sent fields follow the
// same order.
std::string RegistrationBody(const RegistrationInput& input, std::string_view signing_key) {
    const std::vector<Item> items = SortedItems(input);
    const std::string sign = HmacSha1Hex(signing_key, SignedAsciiForm(Join(items, AsTyped)));
    return Join(items, FormEncode) + "&sign=" + sign;
}

}  // namespace launcher::account
