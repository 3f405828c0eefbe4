#include <gtest/gtest.h>
#include <QFileInfo>
#include <QImage>

#include <fstream>

#include "core/profile/profile.hpp"
#include "core/skin/skin_block.hpp"
#include "launcher_fixture.hpp"
#include "support/skin_objects.hpp"

namespace launcher::testing {
namespace {

using namespace ui::testing;

skin::Object TestSkin() {
    const Bytes background = PngBytes(500, 300, QColor(90, 60, 30, 200));
    return Obj(
        "TMainForm", "Skinned",
        {P("Width", Int(500)), P("Height", Int(300)), P("Left", Int(0)), P("Top", Int(0))},
        {Obj("TuImage", "Back",
             With(Box(0, 0, 500, 300),
                  {P("Picture.Data", skin::Value::Binary(skin::MakePictureData(background)))})),
         Obj("TuTreeView", "Tree", Box(10, 10, 200, 250)),
         Obj("TuInfLable", "Status", Box(10, 270, 480, 20)),
         Obj("TuStartBtton", "Start", Box(360, 200, 120, 40)),
         Obj("TuRegisterButton", "Register", Box(360, 150, 120, 30)),
         Obj("TuCloseButton", "Close", Box(470, 5, 24, 24))});
}

class SkinnedLauncher : public LauncherEndToEnd {
  protected:
    QString WriteSkin(const Bytes& block) {
        const QString path = folder_.path() + "/skin.bin";
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(block.data()),
                   static_cast<std::streamsize>(block.size()));
        return path;
    }
    static std::string Password() {
        return profile::Profile::Embedded().Require("blowfish", "skin_password");
    }
};

// The control lines that follow the "window:" line at `at`, one per line.
std::string LayoutAt(const QStringList& lines, qsizetype at) {
    QStringList layout;
    for (qsizetype i = at + 1; at >= 0 && i < lines.size() && lines[i].startsWith("control: "); ++i)
        layout << lines[i];
    return layout.join('\n').toStdString();
}

std::string FirstLayout(const QStringList& lines) {
    return LayoutAt(lines, lines.indexOf(QRegularExpression("window: .*")));
}

std::string LastLayout(const QStringList& lines) {
    return LayoutAt(lines, lines.lastIndexOf(QRegularExpression("window: .*")));
}

TEST_F(SkinnedLauncher, ShowsTheSkinAndEnablesStartOnceTheGateAnswers) {
    const GatePeers peers = ServeCatalogueWithGate();
    const QString skin = WriteSkin(skin::BuildSkinBlock(TestSkin(), Password()));
    const QString launcher = Pack("皮肤", peers.base + "/mod2.json", "", skin);
    Program run(launcher, {}, LauncherEnvironment(folder_.path()));

    const QString window = run.WaitForLine("window: ");
    ASSERT_FALSE(window.isEmpty()) << run.StandardError().toStdString();
    // Offscreen screens are 800 x 800: the 500 x 300 window sits in the middle.
    EXPECT_EQ(window.toStdString(), "window: 150,250 500x300 screen 800x800");
    // The layout's lines may reach the pipe after the window's: its last control ends it. By
    // then the gate may have answered and a second layout followed; the first is the one here.
    ASSERT_FALSE(run.WaitForLine("control: TuCloseButton").isEmpty());
    EXPECT_EQ(FirstLayout(run.Lines()),
              (QStringList{"control: TuImage Back 0,0 500x300 enabled hidden",
                           "control: TuTreeView Tree 10,10 200x250 enabled visible",
                           "control: TuInfLable Status 10,270 480x20 enabled visible",
                           "control: TuStartBtton Start 360,200 120x40 disabled visible",
                           "control: TuRegisterButton Register 360,150 120x30 disabled visible",
                           "control: TuCloseButton Close 470,5 24x24 enabled visible"})
                  .join('\n')
                  .toStdString());

    ASSERT_FALSE(run.WaitForLine("event: token answered").isEmpty());
    // The layout is printed again after the answer; its last control ends it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return run.Lines().filter("control: TuCloseButton").size() == 2; }, 60000));
    const std::string connected = LastLayout(run.Lines());
    EXPECT_NE(connected.find("control: TuStartBtton Start 360,200 120x40 enabled visible"),
              std::string::npos)
        << connected;
    EXPECT_NE(connected.find("control: TuRegisterButton Register 360,150 120x30 enabled visible"),
              std::string::npos)
        << connected;
    EXPECT_TRUE(run.Lines().contains("tree server: 一线天-新服 (selected)"));

    // The saved picture shows the backdrop's image under the window.
    const QImage picture(folder_.path() + "/diagnostics/launcher-connected.png");
    ASSERT_EQ(picture.size(), QSize(500, 300));
    EXPECT_NE(picture.pixelColor(300, 100), QColor(43, 58, 74));
    run.Terminate();
    EXPECT_EQ(run.WaitForExit(), 0);
}

TEST_F(SkinnedLauncher, AnUnreadableSkinFallsBackToTheBuiltInWindowAndSaysSo) {
    const QString skin = WriteSkin(Bytes(200, 0x42));
    const QString launcher = Pack("坏皮肤", base_ + "/mod.json", "", skin, true);
    Program run(launcher, {}, LauncherEnvironment(folder_.path()));
    EXPECT_FALSE(run.WaitForLine("status 1: 登陆器皮肤无法读取，已使用默认界面").isEmpty())
        << run.StandardError().toStdString();
    EXPECT_FALSE(run.WaitForLine("tree server: 比奇-新服 (selected)").isEmpty());
    // Wider than the screen: its left edge (and the close button there) stays on screen.
    EXPECT_TRUE(run.Lines().contains("window: 0,169 867x461 screen 800x800"))
        << run.Lines().join('\n').toStdString();
    run.Terminate();
    EXPECT_EQ(run.WaitForExit(), 0);
}

// The start-up task holds the event loop for a while (it fetches the catalogue): the skinned
// window and its backdrop picture are on screen before its first status line.
TEST_F(SkinnedLauncher, IsOnScreenBeforeTheStartUpTaskSaysAnything) {
    const QString skin = WriteSkin(skin::BuildSkinBlock(TestSkin(), Password()));
    const QString launcher = Pack("先画", base_ + "/mod.json", "", skin);
    Program run(launcher, {}, LauncherEnvironment(folder_.path()));
    ASSERT_FALSE(run.WaitForLine("tree server: ").isEmpty()) << run.StandardError().toStdString();
    const QStringList lines = run.Lines();
    const qsizetype on_screen = lines.indexOf("event: window on screen");
    const qsizetype first_status = lines.indexOf(QRegularExpression("status \\d: .*"));
    ASSERT_GE(on_screen, 0) << lines.join('\n').toStdString();
    EXPECT_LT(on_screen, first_status) << lines.join('\n').toStdString();
    run.Terminate();
    EXPECT_EQ(run.WaitForExit(), 0);
}

}  // namespace
}  // namespace launcher::testing
