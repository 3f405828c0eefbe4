/*
 * Reads a form-encoded registration request and checks its signature. DecodeForm splits the body
 * into decoded name and value pairs. ExpectedItems requires each of nine names exactly once, with
 * UTF-8 values. ReadRegistration checks the fixed values and the promotion number and builds the
 * input. SignatureMatches rebuilds the parameter text from that input, computes HMAC-SHA1 over it
 * with the key, and compares the result with `sign`. Since the text is rebuilt rather than taken
 * from the body, values are accepted only in the form that rebuilds to the signed text.
 */
#include "registration_form.hpp"

#include <algorithm>
#include <charconv>
#include <map>

#include <openssl/crypto.h>

#include "core/account/hmac_sha1.hpp"
#include "core/text/encoding.hpp"

namespace launcherctl {

namespace {

using launcher::account::RegistrationInput;

using launcher::text::HexDigit;

// A '%' must be followed by two hex digits: "a+b%41" decodes to "a bA", while "%4" or "%G1" gives
// no value.
std::optional<std::string> DecodeComponent(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] != '%') {
            decoded += text[i];
        } else {
            const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
            const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
            if (low < 0)
                return std::nullopt;
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return decoded;
}

// Text that changes in the round trip through UTF-16 is refused.
bool IsUtf8(const std::string& text) {
    return launcher::text::Utf16ToUtf8(launcher::text::Utf8ToUtf16(text)) == text;
}

// "007", "+7" and " 7" are refused because the value would be rebuilt as "7"; "-5" is accepted,
// and an out-of-range number is refused.
std::optional<std::int32_t> DecimalInt32(const std::string& text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Only the form the launcher writes, so that the rebuilt text is the signed one.
    if (error != std::errc() || stop != end || std::to_string(value) != text)
        return std::nullopt;
    return value;
}

// Name -> value, each of the expected names exactly once; otherwise the reason.
std::variant<std::map<std::string, std::string>, std::string> ExpectedItems(
    const FormItems& items) {
    static const std::vector<std::string> kNames = {"username", "password",   "question",
                                                    "answer",   "type",       "game_id",
                                                    "appid",    "promote_id", "sign"};
    std::map<std::string, std::string> values;
    for (const auto& [name, value] : items) {
        if (std::find(kNames.begin(), kNames.end(), name) == kNames.end())
            return "unexpected item " + name;
        if (!values.emplace(name, value).second)
            return "repeated item " + name;
        if (!IsUtf8(value))
            return "item " + name + " is not UTF-8";
    }
    // Unknown and repeated names are already refused, so an equal count means every name is
    // present.
    if (values.size() != kNames.size())
        return "missing items";
    return values;
}

}  // namespace

std::optional<FormItems> DecodeForm(std::string_view body) {
    FormItems items;
    std::size_t start = 0;
    // An empty body gives no items, and ExpectedItems then reports them missing. A trailing '&'
    // leaves an empty item without '=', which refuses the whole body.
    while (start <= body.size() && !body.empty()) {
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string_view item = body.substr(start, end - start);
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        auto name = DecodeComponent(item.substr(0, equals));
        auto value = DecodeComponent(item.substr(equals + 1));
        if (!name || !value)
            return std::nullopt;
        items.emplace_back(std::move(*name), std::move(*value));
        start = end + 1;
    }
    return items;
}

std::variant<ReceivedRegistration, std::string> ReadRegistration(std::string_view body) {
    const auto items = DecodeForm(body);
    if (!items)
        return std::string("not a form");
    auto expected = ExpectedItems(*items);
    if (const auto* problem = std::get_if<std::string>(&expected))
        return *problem;
    auto& values = std::get<std::map<std::string, std::string>>(expected);
    // All nine names are present, so operator[] here never inserts.
    if (values["type"] != "1" || values["game_id"] != "1" || values["appid"] != "10001")
        return std::string("unexpected fixed item");
    const auto promote_id = DecimalInt32(values["promote_id"]);
    if (!promote_id)
        return std::string("promote_id is not a number");
    if (values["username"].empty())
        return std::string("empty username");
    return ReceivedRegistration{
        RegistrationInput{values["username"], values["password"], values["question"],
                          values["answer"], *promote_id},
        values["sign"]};
}

// A length mismatch is refused before the comparison, since CRYPTO_memcmp compares only
// equal-length buffers.
bool SignatureMatches(const ReceivedRegistration& registration, std::string_view signing_key) {
    const std::string text = launcher::account::ParameterText(registration.input);
    const std::string expected =
        launcher::account::HmacSha1Hex(signing_key, launcher::account::SignedAsciiForm(text));
    // Constant time, so that the answer's timing does not tell how much of a guess was right.
    return registration.sign.size() == expected.size() &&
           CRYPTO_memcmp(registration.sign.data(), expected.data(), expected.size()) == 0;
}

}  // namespace launcherctl
