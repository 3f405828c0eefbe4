#pragma once
// The game settings dialog: interface, window mode, vertical sync, 3D and the game's screen
// size, chosen from the launcher's resolution list, and the launcher's download limit. Created
// once and shown again; its rules live in core/settings/game_setting_rules.

#include <QDialog>

#include "core/settings/game_setting_rules.hpp"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace launcher::ui {

class TFrmSetting : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSetting(QWidget* parent = nullptr);

    // Puts the current values into the controls (before each showing).
    void LoadConfig(const settings::SettingsValues& values);
    // Takes the controls' values back (after closing with OK).
    void TakeChoices(settings::SettingsValues& values) const;

private:
    QCheckBox* chkMainI_;
    QCheckBox* chkWindow_;
    QCheckBox* chkVBlank_;
    QCheckBox* chk3D_;
    QComboBox* cbbScreenSize_;
    QSpinBox* spnDownloadLimit_;
};

}  // namespace launcher::ui
