#pragma once
// The launcher window's fixed resolution list and the two rules that move a choice between the
// list and the settings values. The window owns the combo boxes; these functions decide what
// they show.

#include <array>
#include <string_view>

#include "core/settings/launcher_settings.hpp"

namespace launcher::settings {

inline constexpr std::array<std::string_view, 10> kResolutionList = {
    "1920x1080", "1600x1024", "1600x900", "1440x900", "1366x768",
    "1280x800",  "1280x768",  "1152x864", "1024x768", "800x600"};

// The settings side of `LoadResolutionList`: an index outside the list becomes the default; when
// the window has a resolution combo box, `g_sResolution` becomes the selected entry's text.
// Returns the index the combo boxes select after being filled with `kResolutionList`.
int LoadResolutionList(SettingsValues& values, bool window_has_combo_box);

// A selection of entry `item_index` (negative: none) with text `item_text` in the resolution
// combo box. Nothing is written to the file here.
void ResolutionComboboxChange(SettingsValues& values, int item_index, std::string_view item_text);

}  // namespace launcher::settings
