/*
 * Copies the game settings dialog's state to and from SettingsValues. LoadConfig fills the check
 * boxes and a valid size index, and ApplySettingChoices writes them back, routing the size through
 * ChooseResolution.
 */
#include "core/settings/game_setting_rules.hpp"

#include "core/settings/resolution_list.hpp"

namespace launcher::settings {

void LoadConfig(const SettingsValues& values, GameSettingChoices& choices) {
    choices.window_checked = !values.full_screen;
    choices.vblank_checked = values.wait_vblank;
    choices.do_3d_checked = values.do_3d;
    choices.size_index = ValidResolutionIndex(values.resolution_index);
}

void ApplySettingChoices(const GameSettingChoices& choices, SettingsValues& values) {
    // A checked main-interface box gives 0, an unchecked one gives 1.
    values.new_interface = choices.main_interface_checked ? 0 : 1;
    values.full_screen = !choices.window_checked;
    values.wait_vblank = choices.vblank_checked;
    values.do_3d = choices.do_3d_checked;
    // For no selection (-1), ValidResolutionIndex returns 8, which differs from -1, so the
    // resolution stays as it was.
    if (ValidResolutionIndex(choices.size_index) == choices.size_index)
        ChooseResolution(values, choices.size_index);
}

}  // namespace launcher::settings
