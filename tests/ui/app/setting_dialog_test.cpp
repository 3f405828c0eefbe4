/*
 * Checks TFrmSetting against the launcher's shared resolution list: LoadConfig fills the controls
 * from a SettingsValues, and TakeChoices writes the edited controls back into it, deriving the
 * resolution text and size from the chosen list entry. A second test checks that the dialog has a
 * fixed size and no maximise button.
 */
#include "ui/app/setting_dialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "core/settings/resolution_list.hpp"

namespace launcher::ui {
namespace {

TEST(SettingDialog, LoadsAndTakesBackTheChoices) {
    TFrmSetting dialog;
    auto* sizes = dialog.findChild<QComboBox*>("cbbScreenSize");
    // The combo box holds exactly one entry per list item, in the list's order.
    ASSERT_EQ(sizes->count(), static_cast<int>(settings::kResolutionList.size()));
    EXPECT_EQ(sizes->itemText(0), "1920x1080");  // the launcher's one list, in its order
    EXPECT_EQ(sizes->itemText(9), "800x600");

    settings::SettingsValues values;
    values.full_screen = true;
    values.do_3d = false;
    // Index 4 has to select "1366x768", the fifth entry of the list.
    values.resolution_index = 4;
    values.download_limit_kb = 300;
    dialog.LoadConfig(values);
    auto* limit = dialog.findChild<QSpinBox*>("spnDownloadLimit");
    EXPECT_EQ(limit->text(), "300 KB/s");
    EXPECT_EQ(sizes->currentText(), "1366x768");
    const auto boxes = dialog.findChildren<QCheckBox*>();
    // Finds a check box by its label and gives nullptr when none matches.
    const auto box = [&](const QString& text) {
        for (QCheckBox* b : boxes) {
            if (b->text() == text) return b;
        }
        return static_cast<QCheckBox*>(nullptr);
    };
    // The windowed-mode box is the inverse of full_screen, so true here leaves it unchecked.
    EXPECT_FALSE(box("窗口模式")->isChecked());  // full screen
    EXPECT_FALSE(box("3D加速")->isChecked());
    EXPECT_FALSE(box("经典界面")->isEnabled());

    box("窗口模式")->setChecked(true);
    sizes->setCurrentText("800x600");
    // A limit of 0 shows special text instead of "0 KB/s" and is stored back as 0.
    limit->setValue(0);
    EXPECT_EQ(limit->text(), "不限");
    dialog.TakeChoices(values);
    EXPECT_EQ(values.download_limit_kb, 0);
    EXPECT_FALSE(values.full_screen);
    // Picking "800x600" gives index 9 and a width and height of 800 and 600 taken from that entry.
    EXPECT_EQ(values.resolution_index, 9);
    EXPECT_EQ(values.g_sResolution, "800x600");
    EXPECT_EQ(values.screen_width, 800);
    EXPECT_EQ(values.screen_height, 600);
    EXPECT_EQ(values.new_interface, 0);  // the classic interface box stays checked
}

TEST(SettingDialog, HasAFixedSizeAndNothingToMaximise) {
    TFrmSetting dialog;
    dialog.show();
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

}  // namespace
}  // namespace launcher::ui
