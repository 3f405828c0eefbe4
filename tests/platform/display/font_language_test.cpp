/*
 * Checks how a codepage name maps to a language tag, and how MatchFontsForLanguage sets
 * fontconfig's first default language. FirstDefaultLanguage reads that first language back from
 * fontconfig. ExpectMatching runs each matching case in a child process and passes only when the
 * expected language leads and FC_LANG is exactly as the player left it.
 */
#include "platform/display/font_language.hpp"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace launcher::platform {
namespace {

TEST(FontLanguage, HanCodepagesNameTheirLanguage) {
    // The prefix is optional and its case is ignored, but the number must match whole: "CP9360",
    // like "CP1252" or the empty string, gives no language.
    const struct {
        const char* codepage;
        const char* language;
    } cases[] = {{"CP936", "zh-cn"}, {"936", "zh-cn"}, {"cp950", "zh-tw"}, {"CP932", "ja"},
                 {"CP949", "ko"},    {"CP1252", ""},   {"CP9360", ""},     {"", ""}};
    for (const auto& entry : cases)
        EXPECT_EQ(FontLanguageOfCodepage(entry.codepage), entry.language) << entry.codepage;
}

// Fontconfig's first default language, as font matching will use it.
std::string FirstDefaultLanguage() {
    FcStrSet* languages = FcGetDefaultLangs();
    FcStrList* list = FcStrListCreate(languages);
    const FcChar8* first = FcStrListNext(list);
    // An empty language set gives a null first entry, which becomes an empty string and so never
    // equals an expected tag.
    std::string language = first ? reinterpret_cast<const char*>(first) : "";
    FcStrListDone(list);
    FcStrSetDestroy(languages);
    return language;
}

// Fontconfig reads its languages once per process: each case runs in a child of its own.
void ExpectMatching(const char* player_setting, const std::string& expected) {
    // The child clears LC_ALL and LC_CTYPE and sets a C locale, so that the locale names no
    // language that could compete with the one under test.
    EXPECT_EXIT(
        {
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("LC_ALL");
            unsetenv("LC_CTYPE");
            if (player_setting)
                setenv("FC_LANG", player_setting, 1);
            else
                unsetenv("FC_LANG");
            MatchFontsForLanguage("zh-cn");
            const char* left = std::getenv("FC_LANG");
            const bool environment_kept =
                player_setting ? left && std::string(left) == player_setting : left == nullptr;
            std::exit(environment_kept && FirstDefaultLanguage() == expected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(FontLanguage, MatchingFollowsTheTextsUnlessThePlayerChose) {
    // With no FC_LANG set, the texts' "zh-cn" leads. A player's "ja" must win and must also remain
    // in the environment afterwards.
    ExpectMatching(nullptr, "zh-cn");
    ExpectMatching("ja", "ja");
}

}  // namespace
}  // namespace launcher::platform
