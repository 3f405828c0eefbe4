#pragma once
// The character substitution that disguises a mod information document: each printable ASCII
// character may be written as any of its four substitutes (substitution_table.hpp).

#include <random>
#include <string>
#include <string_view>

namespace launcher::catalogue {

// Walks the UTF-16 units of `text`; a listed substitute becomes its plain character, every other
// unit stays as it is. Invalid UTF-8 becomes U+FFFD first.
std::string SubstitutionDecode(std::string_view text);

// Replaces every printable ASCII character of `text` by one of its four substitutes, picked with
// `random`. Throws FormatError for text that is not UTF-8 or that already holds a substitute,
// because decoding could not give that text back.
std::string SubstitutionEncode(std::string_view text, std::mt19937& random);

}  // namespace launcher::catalogue
