#pragma once
// Rules of the game settings dialog TFrmSetting over plain values; the dialog itself only
// copies them to and from its controls. Its size list is the launcher's resolution list.

#include "core/settings/launcher_settings.hpp"

namespace launcher::settings {

// What the dialog's controls show. `chkMainI` is disabled and checked and is never loaded.
struct GameSettingChoices {
    bool main_interface_checked = true;  // chkMainI
    bool window_checked = true;          // chkWindow
    bool vblank_checked = true;          // chkVBlank
    bool do_3d_checked = true;           // chk3D
    int size_index = -1;                 // selected entry of cbbScreenSize, -1 for none
};

// `LoadConfig`: check boxes from the values; the size list selects the current resolution
// choice (the default entry when the stored index lies outside the list).
void LoadConfig(const SettingsValues& values, GameSettingChoices& choices);

// Closing with OK: takes the choices back. The selected size becomes the current resolution
// choice; no selection leaves the choice as it was.
void ApplySettingChoices(const GameSettingChoices& choices, SettingsValues& values);

}  // namespace launcher::settings
