#pragma once
// The table of the character substitution that disguises a mod information document.

#include <array>
#include <cstddef>

namespace launcher::catalogue {

// Plain characters covered: every printable ASCII character, U+0020 to U+007E, in that order.
inline constexpr std::size_t kSubstitutionPlainCount = 0x7F - 0x20;

struct SubstitutionEntry {
    char16_t plain;
    std::array<char16_t, 4> substitutes;
};

extern const std::array<SubstitutionEntry, kSubstitutionPlainCount> kSubstitutionTable;

}  // namespace launcher::catalogue
