#include "core/settings/game_setting_rules.hpp"

#include <gtest/gtest.h>

#include "core/settings/resolution_list.hpp"

namespace launcher::settings {
namespace {

TEST(GameSettingDialog, LoadConfigSelectsTheCurrentResolution) {
    const struct {
        std::int32_t stored;
        int expected;
    } cases[] = {{4, 4}, {0, 0}, {9, 9}, {10, 8}, {-1, 8}};
    for (const auto& c : cases) {
        SettingsValues values;
        values.resolution_index = c.stored;
        values.full_screen = true;
        values.wait_vblank = false;
        values.do_3d = true;
        GameSettingChoices choices;
        choices.main_interface_checked = false;
        LoadConfig(values, choices);
        EXPECT_EQ(choices.size_index, c.expected) << c.stored;
        EXPECT_FALSE(choices.window_checked);
        EXPECT_FALSE(choices.vblank_checked);
        EXPECT_TRUE(choices.do_3d_checked);
        EXPECT_FALSE(choices.main_interface_checked);  // never loaded
    }
}

TEST(GameSettingDialog, OkMakesTheSelectedSizeTheOneResolution) {
    SettingsValues values;
    GameSettingChoices choices{true, true, false, false, ResolutionIndexOf("1280x768")};
    ApplySettingChoices(choices, values);
    EXPECT_EQ(values.new_interface, 0);
    EXPECT_FALSE(values.full_screen);
    EXPECT_FALSE(values.wait_vblank);
    EXPECT_FALSE(values.do_3d);
    EXPECT_EQ(values.resolution_index, 6);
    EXPECT_EQ(values.g_sResolution, "1280x768");
    EXPECT_EQ(values.screen_width, 1280);
    EXPECT_EQ(values.screen_height, 768);

    choices.main_interface_checked = false;
    choices.window_checked = false;
    for (int none : {-1, 10}) {
        choices.size_index = none;
        ApplySettingChoices(choices, values);
        EXPECT_EQ(values.new_interface, 1);
        EXPECT_TRUE(values.full_screen);
        EXPECT_EQ(values.g_sResolution, "1280x768") << none;  // no selection keeps the choice
        EXPECT_EQ(values.screen_width, 1280) << none;
    }
}

}  // namespace
}  // namespace launcher::settings
