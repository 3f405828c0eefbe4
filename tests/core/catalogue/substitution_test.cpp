/*
 * Checks the substitution table and the encoder and decoder built on it. The table maps each
 * printable ASCII character to four private-use substitutes. Encoding picks one of them with the
 * supplied random generator, and decoding maps any of them back. Other characters pass through
 * unchanged, and input that could not be given back is refused.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/catalogue/substitution.hpp"
#include "core/catalogue/substitution_table.hpp"
#include "core/common/error.hpp"
#include "core/text/encoding.hpp"

namespace launcher::catalogue {
namespace {

TEST(Substitution, TableGivesFourDistinctPrivateUseSubstitutesPerCharacter) {
    std::set<char16_t> seen;
    char16_t expected_plain = u' ';
    // Entries must run from space with no gaps. Ending at 0x7F means the table holds 95 entries,
    // space through tilde.
    for (const auto& entry : kSubstitutionTable) {
        EXPECT_EQ(entry.plain, expected_plain++);
        for (const char16_t substitute : entry.substitutes) {
            // Substitutes lie in the Private Use Area U+E000 to U+F8FF, and no substitute is
            // shared between characters.
            EXPECT_GE(substitute, 0xE000);
            EXPECT_LE(substitute, 0xF8FF);
            EXPECT_TRUE(seen.insert(substitute).second) << std::hex << int(substitute);
        }
    }
    EXPECT_EQ(expected_plain, u'\x7F');
}

TEST(Substitution, EveryPrintableCharacterRoundTripsThroughEachSubstitute) {
    std::u16string all;
    for (const auto& entry : kSubstitutionTable) {
        for (const char16_t substitute : entry.substitutes)
            all.push_back(substitute);
    }
    std::string expected;
    for (const auto& entry : kSubstitutionTable)
        expected.append(4, static_cast<char>(entry.plain));
    // Decoding all 380 substitutes must give each plain character four times, in table order.
    EXPECT_EQ(SubstitutionDecode(text::Utf16ToUtf8(all)), expected);
}

TEST(Substitution, EncoderUsesEverySubstituteAndKeepsOtherCharacters) {
    std::mt19937 random(1);
    // The seeded generator makes the run repeatable, and 200 copies of 'a' are enough for the test
    // to expect all four of its substitutes.
    const std::string encoded = SubstitutionEncode(std::string(200, 'a') + "\n服\t", random);
    const std::u16string units = text::Utf8ToUtf16(encoded);
    // The table is indexed by the character minus space, so 'a' is entry 65.
    const auto& a = kSubstitutionTable['a' - ' '].substitutes;
    EXPECT_EQ(std::set<char16_t>(units.begin(), units.begin() + 200),
              std::set<char16_t>(a.begin(), a.end()));
    EXPECT_EQ(units.substr(200), u"\n服\t");
    EXPECT_EQ(SubstitutionDecode(encoded), std::string(200, 'a') + "\n服\t");
}

TEST(Substitution, EncoderRefusesTextItCouldNotGiveBack) {
    std::mt19937 random(1);
    const std::string reserved =
        text::Utf16ToUtf8(std::u16string(1, kSubstitutionTable[0].substitutes[0]));
    // A substitute already in the input would decode to a plain character, and 0xFF is not valid
    // UTF-8, so both inputs are refused.
    EXPECT_THROW(SubstitutionEncode("a" + reserved, random), FormatError);
    EXPECT_THROW(SubstitutionEncode("a\xFF", random), FormatError);
}

}  // namespace
}  // namespace launcher::catalogue
