#pragma once
// Font matching for the language of the launcher's texts rather than the desktop's locale.

#include <string>
#include <string_view>

namespace launcher::platform {

// The fontconfig language of the Chinese, Japanese or Korean texts a Windows ANSI code page
// ("CP936", "936") writes; empty for any other code page.
std::string FontLanguageOfCodepage(std::string_view codepage);

// Han characters are drawn from different faces for each of these languages. Matched for the
// desktop's locale, a launcher on a desktop of another language loads a second face (megabytes,
// and milliseconds before its first paint) and draws its texts in the wrong glyph forms. A
// player's FC_LANG is honoured. Call before the first font is looked up and while no other
// thread runs; programs started later do not inherit the setting.
void MatchFontsForLanguage(const std::string& language);

}  // namespace launcher::platform
