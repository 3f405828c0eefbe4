#pragma once
// Rules of the game settings dialog TFrmSetting over plain values; the dialog itself only
// copies them to and from its controls.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/settings/launcher_settings.hpp"

namespace launcher::settings {

struct DisplayMode {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The display's modes; when it reports none, the launcher window's standard sizes that fit on
// `screen` (none when the screen size is unknown too).
std::vector<DisplayMode> ModesOrStandardSizes(std::vector<DisplayMode> modes, DisplayMode screen);

// The dialog's size list from the display's modes in enumeration order: widths above 640,
// each "WxH" once, ascending by width then height; "800x600", "1024x768" when none is left.
std::vector<std::string> DisplayModeList(std::span<const DisplayMode> modes);

// What the dialog's controls show. `chkMainI` is disabled and checked and is never loaded.
struct GameSettingChoices {
    bool main_interface_checked = true;  // chkMainI
    bool window_checked = true;          // chkWindow
    bool vblank_checked = true;          // chkVBlank
    bool do_3d_checked = true;           // chk3D
    int size_index = -1;                 // selected entry of cbbScreenSize, -1 for none
};

// `LoadConfig`: check boxes from the values; the entry of the current screen size, else
// "1024x768", else the first entry, else none.
void LoadConfig(const SettingsValues& values, const std::vector<std::string>& size_list,
                GameSettingChoices& choices);

// Closing with OK: takes the choices back. `selected_size` is the chosen "WxH" text; a text
// that is not two decimal numbers around an "x" leaves the screen size unchanged.
void ApplySettingChoices(const GameSettingChoices& choices, std::string_view selected_size,
                         SettingsValues& values);

}  // namespace launcher::settings
