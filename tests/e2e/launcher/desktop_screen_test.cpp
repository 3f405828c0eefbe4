// The demo launcher on a plain X desktop: a virtual screen with a window manager and no
// compositor, where see-through pixels show black. What it shows there must be what
// `launcherctl skin preview` draws.
#include <gtest/gtest.h>
#include <QImage>

#include "launcher_fixture.hpp"

namespace launcher::testing {
namespace {

// The demo skin's parts whose content lives: the server tree, the news browser, the status line,
// the resolution list, the two progress bars and the account field, which has the keyboard focus
// (its frame and caret) on screen only.
const QRect kLiveParts[] = {{36, 134, 196, 312}, {260, 134, 364, 312}, {36, 470, 828, 20},
                            {700, 202, 160, 22}, {104, 496, 756, 12},  {104, 516, 756, 12},
                            {700, 138, 160, 24}};

bool IsLive(const QPoint& point) {
    for (const QRect& part : kLiveParts) {
        if (part.contains(point))
            return true;
    }
    return false;
}

class DesktopScreen : public LauncherEndToEnd {
  protected:
    void SetUp() override {
        LauncherEndToEnd::SetUp();
        // The server picks a free display and names it on the given descriptor.
        xvfb_ = std::make_unique<Program>("Xvfb", QStringList{"-displayfd", "1", "-screen", "0",
                                                              "1280x800x24", "-nolisten", "tcp"});
        const QString number = xvfb_->WaitForLine("").trimmed();
        ASSERT_FALSE(number.isEmpty()) << xvfb_->StandardError().toStdString();
        display_ = ":" + number;
        QProcessEnvironment environment = Environment();
        window_manager_ =
            std::make_unique<Program>("openbox", QStringList{"--sm-disable"}, environment);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Run("wmctrl", {"-m"}) == 0; }, 10000));
        // The pointer rests off the window, so no button shows its hover picture.
        ASSERT_EQ(Run("xdotool", {"mousemove", "0", "0"}), 0);
    }

    QProcessEnvironment Environment() {
        QProcessEnvironment environment = LauncherEnvironment(folder_.path());
        environment.insert("DISPLAY", display_);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        return environment;
    }

    int Run(const QString& program, const QStringList& arguments) {
        Program run(program, arguments, Environment());
        return run.WaitForExit(60000);
    }

    // The demo skin: skin_art's pictures and the demo's text form, compiled.
    QString DemoSkin() {
        const QString assets = folder_.path() + "/assets", skin = folder_.path() + "/skin.bin";
        Program art(SKIN_ART, {assets}, LauncherEnvironment(folder_.path()));
        EXPECT_EQ(art.WaitForExit(60000), 0) << art.StandardError().toStdString();
        Program compile(LAUNCHERCTL,
                        {"skin", "compile", DEMO_SKIN_FORM, "--assets", assets, "-o", skin});
        EXPECT_EQ(compile.WaitForExit(60000), 0) << compile.StandardError().toStdString();
        return skin;
    }

    std::unique_ptr<Program> xvfb_;
    std::unique_ptr<Program> window_manager_;
    QString display_;
};

TEST_F(DesktopScreen, TheDemoLauncherShowsWhatThePreviewDraws) {
    const QString skin = DemoSkin();
    const QString launcher = Pack("演示", base_ + "/mod.json", "", skin);
    const QString preview_path = folder_.path() + "/preview.png";
    Program preview(LAUNCHERCTL, {"skin", "preview", skin, "-o", preview_path});
    ASSERT_EQ(preview.WaitForExit(60000), 0) << preview.StandardError().toStdString();

    Program run(launcher, {}, Environment());
    ASSERT_FALSE(run.WaitForLine("event: window painted", 30000).isEmpty())
        << run.StandardError().toStdString();
    ASSERT_FALSE(run.WaitForLine("tree server: ", 30000).isEmpty());
    QTest::qWait(1500);  // the window manager maps and the window settles
    const QRegularExpressionMatch at =
        QRegularExpression("window: (-?\\d+),(-?\\d+) ").match(run.WaitForLine("window: "));
    ASSERT_TRUE(at.hasMatch());
    const QString shot_path = folder_.path() + "/screen.png";
    const QImage expected = QImage(preview_path).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), QSize(900, 560));
    // The window's outline: the backdrop's picture where it covers the desktop fully.
    const QImage outline(folder_.path() + "/assets/background.png");
    ASSERT_EQ(outline.size(), expected.size());
    const QPoint origin(at.captured(1).toInt(), at.captured(2).toInt());
    QImage screen;
    int differing = 0;
    QString first;
    // A loaded machine may not have finished drawing at the first shot: up to three, a second apart.
    for (int shot = 0; shot < 3 && (shot == 0 || differing > 0); ++shot) {
        if (shot > 0)
            QTest::qWait(1000);
        ASSERT_EQ(Run("import", {"-window", "root", shot_path}), 0);
        screen = QImage(shot_path).convertToFormat(QImage::Format_RGB32);
        differing = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                if (IsLive({x, y}) || qAlpha(outline.pixel(x, y)) < 255 ||
                    screen.pixel(origin + QPoint(x, y)) == expected.pixel(x, y))
                    continue;
                if (differing++ == 0)
                    first = QString("%1,%2: screen %3, preview %4")
                                .arg(x)
                                .arg(y)
                                .arg(QColor(screen.pixel(origin + QPoint(x, y))).name(),
                                     QColor(expected.pixel(x, y)).name());
            }
        }
    }
    EXPECT_EQ(differing, 0) << "first at " << first.toStdString();
    // The see-through labels (account, password, resolution, the tip) show the picture beneath
    // them, never a black box.
    for (const QRect& label : {QRect(654, 140, 44, 20), QRect(654, 172, 44, 20),
                               QRect(654, 203, 46, 20), QRect(656, 428, 204, 18)}) {
        int black = 0;
        for (int y = label.top(); y <= label.bottom(); ++y) {
            for (int x = label.left(); x <= label.right(); ++x)
                black += screen.pixel(origin + QPoint(x, y)) == qRgb(0, 0, 0);
        }
        EXPECT_EQ(black, 0) << label.x() << "," << label.y();
    }
    run.Terminate();
    EXPECT_EQ(run.WaitForExit(), 0);
}

}  // namespace
}  // namespace launcher::testing
