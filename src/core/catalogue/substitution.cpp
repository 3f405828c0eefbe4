/*
 * Converts text to and from its disguised form using kSubstitutionTable, where each plain UTF-16
 * unit has several substitutes. Decoding looks each unit up in a reverse map that is built once.
 * Encoding replaces each unit the table covers with one of its substitutes, chosen by the caller's
 * random generator.
 */
#include "core/catalogue/substitution.hpp"

#include <unordered_map>

#include "core/catalogue/substitution_table.hpp"
#include "core/common/error.hpp"
#include "core/text/encoding.hpp"

namespace launcher::catalogue {

namespace {

const std::unordered_map<char16_t, char16_t>& PlainBySubstitute() {
    static const auto map = [] {
        std::unordered_map<char16_t, char16_t> result;
        for (const auto& entry : kSubstitutionTable) {
            for (const char16_t substitute : entry.substitutes)
                result.emplace(substitute, entry.plain);
        }
        return result;
    }();
    return map;
}

const SubstitutionEntry* EntryFor(char16_t plain) {
    const char16_t first = kSubstitutionTable.front().plain;
    // The table is indexed by offset from its first plain unit. Units outside that range are left
    // as they are.
    if (plain < first || plain - first >= static_cast<int>(kSubstitutionTable.size())) {
        return nullptr;
    }
    return &kSubstitutionTable[plain - first];
}

}  // namespace

std::string SubstitutionDecode(std::string_view text) {
    std::u16string units = text::Utf8ToUtf16(text);
    const auto& plain_by_substitute = PlainBySubstitute();
    for (char16_t& unit : units) {
        const auto it = plain_by_substitute.find(unit);
        if (it != plain_by_substitute.end())
            unit = it->second;
    }
    return text::Utf16ToUtf8(units);
}

std::string SubstitutionEncode(std::string_view text, std::mt19937& random) {
    std::u16string units = text::Utf8ToUtf16(text);
    // The round trip catches input that Utf8ToUtf16 could not convert exactly, before anything is
    // replaced.
    if (text::Utf16ToUtf8(units) != text)
        throw FormatError("the text is not UTF-8");
    const auto& plain_by_substitute = PlainBySubstitute();
    std::uniform_int_distribution<std::size_t> pick(0, 3);
    for (char16_t& unit : units) {
        // A unit that already is a substitute would decode to a different character, so encoding
        // refuses it instead of producing text that does not round-trip.
        if (plain_by_substitute.count(unit) != 0) {
            throw FormatError("the text holds a private-use character that the disguise reserves");
        }
        if (const SubstitutionEntry* entry = EntryFor(unit))
            unit = entry->substitutes[pick(random)];
    }
    return text::Utf16ToUtf8(units);
}

}  // namespace launcher::catalogue
