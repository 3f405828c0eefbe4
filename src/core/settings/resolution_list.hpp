#pragma once
// The launcher's one resolution list and its one current choice. The window's resolution boxes
// and the game settings dialog show the same list and the same choice; env.json carries the
// choice's text and the game's parameter record its width and height.

#include <array>
#include <string_view>

#include "core/settings/launcher_settings.hpp"

namespace launcher::settings {

inline constexpr std::array<std::string_view, 10> kResolutionList = {
    "1920x1080", "1600x1024", "1600x900", "1440x900", "1366x768",
    "1280x800",  "1280x768",  "1152x864", "1024x768", "800x600"};

// The position of `text` in the list; -1 when it is not one of its entries.
int ResolutionIndexOf(std::string_view text);

// `index` when it lies inside the list, else the default index.
int ValidResolutionIndex(int index);

// Makes entry `index` the current choice: its index (stored as "Resolution"), `g_sResolution`
// and the game's screen width and height. An index outside the list chooses the default.
void ChooseResolution(SettingsValues& values, int index);

// The settings side of `LoadResolutionList`: the stored index becomes the current choice (the
// default when it lies outside the list). Returns the index the boxes select.
int LoadResolutionList(SettingsValues& values);

// A selection of the entry `item_text` in a resolution box; a text that is not an entry of the
// list (no selection, say) changes nothing.
void ResolutionComboboxChange(SettingsValues& values, std::string_view item_text);

}  // namespace launcher::settings
