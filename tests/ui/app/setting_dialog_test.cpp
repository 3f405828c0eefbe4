#include "ui/app/setting_dialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>

namespace launcher::ui {
namespace {

TEST(SettingDialog, LoadsAndTakesBackTheChoices) {
    // 640x480 is dropped, repeated modes appear once, the list is sorted.
    const std::vector<settings::DisplayMode> modes = {
        {1024, 768}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    TFrmSetting dialog(modes);
    auto* sizes = dialog.findChild<QComboBox*>("cbbScreenSize");
    ASSERT_EQ(sizes->count(), 3);
    EXPECT_EQ(sizes->itemText(0), "800x600");

    settings::SettingsValues values;
    values.full_screen = true;
    values.do_3d = false;
    values.screen_width = 1280, values.screen_height = 1024;
    dialog.LoadConfig(values);
    EXPECT_EQ(sizes->currentText(), "1280x1024");
    const auto boxes = dialog.findChildren<QCheckBox*>();
    const auto box = [&](const QString& text) {
        for (QCheckBox* b : boxes) {
            if (b->text() == text) return b;
        }
        return static_cast<QCheckBox*>(nullptr);
    };
    EXPECT_FALSE(box("窗口模式")->isChecked());  // full screen
    EXPECT_FALSE(box("3D加速")->isChecked());
    EXPECT_FALSE(box("经典界面")->isEnabled());

    box("窗口模式")->setChecked(true);
    sizes->setCurrentText("800x600");
    dialog.TakeChoices(values);
    EXPECT_FALSE(values.full_screen);
    EXPECT_EQ(values.screen_width, 800);
    EXPECT_EQ(values.screen_height, 600);
    EXPECT_EQ(values.new_interface, 0);  // the classic interface box stays checked
}

TEST(SettingDialog, HasAFixedSizeAndNothingToMaximise) {
    TFrmSetting dialog({{1024, 768}});
    dialog.show();
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

}  // namespace
}  // namespace launcher::ui
