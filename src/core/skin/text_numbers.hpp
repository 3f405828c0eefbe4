#pragma once
// Numbers of the text form: the extended format other writers use, shortest decimals for the
// binary floating kinds, and currency as an exact decimal of 1/10000 units.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace launcher::skin {

// " 1.50000000000000000000E+0000": sign place, 21 significant digits, four exponent digits.
std::string FormatExtended(long double value);
std::string FormatShortest(double value);
std::string FormatShortest(float value);
std::string FormatCurrency(std::int64_t units);

// Null when the text is not a number of that form.
std::optional<long double> ParseReal(std::string_view text);
std::optional<std::int64_t> ParseCurrency(std::string_view text);

}  // namespace launcher::skin
