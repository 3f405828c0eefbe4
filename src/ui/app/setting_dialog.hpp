#pragma once
// The game settings dialog: interface, window mode, vertical sync, 3D and the game's screen
// size. Created once and shown again; its rules live in core/settings/game_setting_rules.

#include <QDialog>
#include <string>
#include <vector>

#include "core/settings/game_setting_rules.hpp"
#include "platform/display/display_modes.hpp"

class QCheckBox;
class QComboBox;

namespace launcher::ui {

class TFrmSetting : public QDialog {
    Q_OBJECT
public:
    // `modes`: the display's modes in enumeration order.
    TFrmSetting(const std::vector<settings::DisplayMode>& modes, QWidget* parent = nullptr);

    // Puts the current values into the controls (before each showing).
    void LoadConfig(const settings::SettingsValues& values);
    // Takes the controls' values back (after closing with OK).
    void TakeChoices(settings::SettingsValues& values) const;

private:
    std::vector<std::string> size_list_;
    QCheckBox* chkMainI_;
    QCheckBox* chkWindow_;
    QCheckBox* chkVBlank_;
    QCheckBox* chk3D_;
    QComboBox* cbbScreenSize_;
};

// The display's modes from `source`; without any, the standard window sizes that fit on the
// primary screen.
std::vector<settings::DisplayMode> CurrentDisplayModes(const platform::DisplayModeSource& source);

}  // namespace launcher::ui
