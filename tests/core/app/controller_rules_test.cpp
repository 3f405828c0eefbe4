#include "core/app/controller_rules.hpp"

#include <gtest/gtest.h>

namespace launcher::app {
namespace {

TEST(ControllerRules, BrowserFromCommand) {
    const struct {
        const char* value;
        const char* browser;
    } cases[] = {
        {R"("C:\Program Files\Browser\b.exe" -- "%1")", R"(C:\Program Files\Browser\b.exe)"},
        {R"(C:\browser.exe %1)", ""},           // no quotes: the default handler opens it
        {R"("unterminated)", "unterminated"},   // one quote: the rest of the value
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BrowserFromCommand(c.value), c.browser) << c.value;
}

TEST(ControllerRules, CentredOverTruncatesTowardZero) {
    EXPECT_EQ(CentredOver(100, 50, 867, 461, 300, 200).left, 100 + 283);
    EXPECT_EQ(CentredOver(100, 50, 867, 461, 300, 200).top, 50 + 130);
    // A dialog wider than the window: (-3) / 2 is -1, not -2.
    EXPECT_EQ(CentredOver(0, 0, 100, 100, 103, 100).left, -1);
}

TEST(ControllerRules, WindowsOpenInsideTheScreen) {
    const Area screen{0, 0, 800, 600};
    const struct {
        int width, height;
        Area area;
        int left, top;
    } cases[] = {
        {714, 344, screen, 43, 128},                 // fits: centred
        {867, 461, screen, 0, 69},                   // too wide: left edge on screen
        {1734, 922, screen, 0, 0},                   // larger both ways: top-left visible
        {867, 461, {1920, 24, 800, 576}, 1920, 81},  // second screen, a panel on top
    };
    for (const auto& c : cases) {
        const Point at = CentredInside(c.width, c.height, c.area);
        EXPECT_EQ(at.left, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(at.top, c.top) << c.width << "x" << c.height;
    }
    // A dialog centred over a window near the edge is pulled back inside.
    const Point dialog = KeptInside({700, -20}, 300, 200, screen);
    EXPECT_EQ(dialog.left, 500);
    EXPECT_EQ(dialog.top, 0);
}

TEST(ControllerRules, Messages) {
    EXPECT_EQ(TrueColorFailureMessage(-2),
              "由于您的显示器颜色位数被非法篡改,且尝试修正失败,游戏无法开启\r\n"
              "请您手动修改颜色位数为32位真彩色!\r\n错误原因:-2");
    EXPECT_EQ(PhoneCountdownCaption(61'500, 1'000), "60秒后");
}

}  // namespace
}  // namespace launcher::app
