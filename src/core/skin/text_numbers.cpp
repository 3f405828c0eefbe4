/*
 * Converts numbers to and from their text form. FormatExtended reshapes scientific text into a
 * fixed extended layout. FormatShortest writes the shortest decimal of a float or double. The
 * currency functions map a signed count of 1/10000 units to an exact decimal and back. The parsers
 * give no value for text that is not wholly a number of that form, or that does not fit.
 */
#include "core/skin/text_numbers.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace launcher::skin {

namespace {

constexpr std::uint64_t kCurrencyScale = 10000;

template <typename T>
std::string ToChars(T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string FormatExtended(long double value) {
    char buffer[64];
    // Precision 20 after the point gives 21 significant digits.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 20);
    std::string text(buffer, result.ptr);  // "1.50000000000000000000e+00"
    const std::size_t e = text.find('e');
    if (e == std::string::npos)
        return text;  // inf, nan: the caller writes such values from their bytes
    std::string exponent = text.substr(e + 2);
    // Pads the exponent to four digits, so "00" becomes "0000".
    exponent.insert(0, 4 - std::min<std::size_t>(4, exponent.size()), '0');
    const std::string mantissa = text.substr(0, e);
    // A non-negative mantissa gets a leading space where a sign would stand.
    return (mantissa[0] == '-' ? "" : " ") + mantissa + "E" + text[e + 1] + exponent;
}

std::string FormatShortest(double value) {
    return ToChars(value);
}
std::string FormatShortest(float value) {
    return ToChars(value);
}

std::string FormatCurrency(std::int64_t units) {
    const bool negative = units < 0;
    // Negated in unsigned arithmetic so that INT64_MIN has a magnitude as well.
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(units) + 1 : static_cast<std::uint64_t>(units);
    std::string text = std::to_string(magnitude / kCurrencyScale);
    std::string fraction = std::to_string(magnitude % kCurrencyScale);
    fraction.insert(0, 4 - fraction.size(), '0');
    // -12345 gives "-1.2345"; 15000 gives fraction "5000", trimmed to "1.5"; 10000 prints "1".
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        text += "." + fraction;
    return (negative ? "-" : "") + text;
}

std::optional<long double> ParseReal(std::string_view text) {
    long double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ptr != text.data() + text.size())
        return std::nullopt;
    if (result.ec == std::errc::result_out_of_range)
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParseCurrency(std::string_view text) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    std::string fraction(dot == std::string_view::npos ? "" : text.substr(dot + 1));
    if (whole.empty() || fraction.size() > 4)
        return std::nullopt;
    // "-1.5" pads to the digits "15000" and yields -15000. More than four decimals, an empty whole
    // part or any non-digit gives no value.
    fraction.append(4 - fraction.size(), '0');
    std::uint64_t units = 0;
    for (const char c : std::string(whole) + fraction) {
        if (c < '0' || c > '9' || units > (UINT64_MAX - 9) / 10)
            return std::nullopt;
        units = units * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // A negative amount may reach 2^63 units, one more than a positive one, so that INT64_MIN
    // fits.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : INT64_MAX;
    if (units > limit)
        return std::nullopt;
    return negative ? static_cast<std::int64_t>(~units + 1) : static_cast<std::int64_t>(units);
}

}  // namespace launcher::skin
