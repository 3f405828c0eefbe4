/*
 * Maps a Windows code page to a fontconfig language and makes it fontconfig's default language.
 * The code page is lowercased and a leading cp removed, so CP936, cp936 and 936 all give zh-cn;
 * any other gives empty, and MatchFontsForLanguage does nothing for an empty language. FC_LANG is
 * set only while FcGetDefaultLangs reads it.
 */
#include "platform/display/font_language.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace launcher::platform {

namespace {

struct CodepageLanguage {
    std::string_view number;
    std::string_view language;
};

constexpr std::array<CodepageLanguage, 4> kLanguages = {{
    {"936", "zh-cn"},
    {"950", "zh-tw"},
    {"932", "ja"},
    {"949", "ko"},
}};

}  // namespace

std::string FontLanguageOfCodepage(std::string_view codepage) {
    std::string number(codepage);
    std::transform(number.begin(), number.end(), number.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (number.starts_with("cp"))
        number.erase(0, 2);
    for (const CodepageLanguage& entry : kLanguages) {
        if (number == entry.number)
            return std::string(entry.language);
    }
    return {};
}

void MatchFontsForLanguage(const std::string& language) {
    if (language.empty() || std::getenv("FC_LANG"))
        return;
    setenv("FC_LANG", language.c_str(), 1);
    // Fontconfig reads its default languages once and keeps them.
    FcStrSetDestroy(FcGetDefaultLangs());
    unsetenv("FC_LANG");
}

}  // namespace launcher::platform
