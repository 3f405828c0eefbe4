#include "core/settings/game_setting_rules.hpp"

#include <gtest/gtest.h>

namespace launcher::settings {
namespace {

using List = std::vector<std::string>;

TEST(DisplayModeList, DropsNarrowAndRepeatedModesAndSorts) {
    const DisplayMode several_rates[] = {{640, 480}, {800, 600},  {1024, 768}, {640, 480},
                                         {800, 600}, {1024, 768}, {800, 600}};
    EXPECT_EQ(DisplayModeList(several_rates), (List{"800x600", "1024x768"}));
    const DisplayMode unsorted[] = {{1280, 1024}, {1280, 720}, {1920, 1080}, {1024, 768}};
    EXPECT_EQ(DisplayModeList(unsorted), (List{"1024x768", "1280x720", "1280x1024", "1920x1080"}));
    const DisplayMode narrow[] = {{640, 480}, {320, 200}};
    EXPECT_EQ(DisplayModeList(narrow), (List{"800x600", "1024x768"}));
    EXPECT_EQ(DisplayModeList({}), (List{"800x600", "1024x768"}));
}

TEST(DisplayModeList, WithoutModesTheStandardSizesThatFitTheScreen) {
    const auto list = [](std::vector<DisplayMode> modes, DisplayMode screen) {
        return DisplayModeList(ModesOrStandardSizes(std::move(modes), screen));
    };
    EXPECT_EQ(list({}, {1366, 768}), (List{"800x600", "1024x768", "1280x768", "1366x768"}));
    EXPECT_EQ(list({}, {1920, 1080}).size(), 10u);
    EXPECT_EQ(list({}, {0, 0}), (List{"800x600", "1024x768"}));        // no screen size either
    EXPECT_EQ(list({{1280, 1024}}, {800, 600}), (List{"1280x1024"}));  // reported modes win
}

TEST(GameSettingDialog, LoadConfigSelectsTheScreenSizeOrAFallback) {
    const struct {
        List list;
        std::int32_t width, height;
        int expected;
    } cases[] = {
        {{"800x600", "1024x768", "1280x720"}, 1280, 720, 2},
        {{"800x600", "1024x768", "1280x720"}, 1600, 900, 1},
        {{"800x600", "1280x720"}, 1600, 900, 0},
        {{}, 1024, 768, -1},
    };
    for (const auto& c : cases) {
        SettingsValues values;
        values.screen_width = c.width;
        values.screen_height = c.height;
        values.full_screen = true;
        values.wait_vblank = false;
        values.do_3d = true;
        GameSettingChoices choices;
        choices.main_interface_checked = false;
        LoadConfig(values, c.list, choices);
        EXPECT_EQ(choices.size_index, c.expected) << c.width << "x" << c.height;
        EXPECT_FALSE(choices.window_checked);
        EXPECT_FALSE(choices.vblank_checked);
        EXPECT_TRUE(choices.do_3d_checked);
        EXPECT_FALSE(choices.main_interface_checked);  // never loaded
    }
}

TEST(GameSettingDialog, OkTakesTheChoicesBack) {
    SettingsValues values;
    GameSettingChoices choices{true, true, false, false, 0};
    ApplySettingChoices(choices, "1280x720", values);
    EXPECT_EQ(values.new_interface, 0);
    EXPECT_FALSE(values.full_screen);
    EXPECT_FALSE(values.wait_vblank);
    EXPECT_FALSE(values.do_3d);
    EXPECT_EQ(values.screen_width, 1280);
    EXPECT_EQ(values.screen_height, 720);

    choices.main_interface_checked = false;
    choices.window_checked = false;
    ApplySettingChoices(choices, "bad", values);
    EXPECT_EQ(values.new_interface, 1);
    EXPECT_TRUE(values.full_screen);
    EXPECT_EQ(values.screen_width, 1280);  // an unreadable size keeps the old one
}

}  // namespace
}  // namespace launcher::settings
