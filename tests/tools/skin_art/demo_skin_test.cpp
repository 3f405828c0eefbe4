// The demo skin as the demo builds it: skin_art's pictures, the text form compiled by
// launcherctl, and the properties of the pictures that the launcher window depends on.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../launcherctl/run_launcherctl.hpp"

namespace {

namespace fs = std::filesystem;
using launcherctl_test::RunLauncherctl;
using launcherctl_test::ShellQuote;
using launcherctl_test::ToolResult;

// skin_art with `arguments` (shell words), headless; standard error merged into the output.
ToolResult RunSkinArt(const std::string& arguments) {
    return launcherctl_test::RunCommand("QT_QPA_PLATFORM=offscreen " + ShellQuote(SKIN_ART) + ' ' +
                                        arguments + " 2>&1");
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test draws into a folder of its own, so ctest can run them side by side.
class DemoSkin : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(LAUNCHER_BINARY_DIR) / "test-data" / "demo_skin" /
               testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const ToolResult drawn = RunSkinArt(ShellQuote((dir_ / "assets").string()));
        ASSERT_EQ(drawn.status, 0) << drawn.out;
    }
    fs::path Asset(const std::string& name) const { return dir_ / "assets" / name; }
    QImage Picture(const std::string& name) const {
        return QImage(QString::fromStdString(Asset(name).string()));
    }

    fs::path dir_;
};

TEST_F(DemoSkin, PicturesAreTheSameBytesOnEveryRun) {
    const ToolResult again = RunSkinArt(ShellQuote((dir_ / "again").string()));
    ASSERT_EQ(again.status, 0) << again.out;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir_ / "assets")) {
        const fs::path twin = dir_ / "again" / entry.path().filename();
        EXPECT_EQ(ReadAll(entry.path()), ReadAll(twin)) << entry.path().filename();
        ++count;
    }
    EXPECT_EQ(count, static_cast<int>(std::distance(fs::directory_iterator(dir_ / "again"),
                                                    fs::directory_iterator())));
}

TEST_F(DemoSkin, FormCompilesWithThePicturesAndEveryControlPictureFits) {
    const std::string form = ShellQuote(DEMO_SKIN_FORM);
    const std::string assets = ShellQuote((dir_ / "assets").string());
    const ToolResult compiled =
        RunLauncherctl("skin compile " + form + " --assets " + assets + " -o " +
                           ShellQuote((dir_ / "skin.bin").string()) + " --strict",
                       true);
    ASSERT_EQ(compiled.status, 0) << compiled.out;  // the skin check finds nothing
    // The preview names every button whose picture is not its size: none here, the one moved
    // control in a changed copy.
    const auto preview = [&](const std::string& form_path) {
        return RunSkinArt("--preview " + ShellQuote(form_path) + ' ' + assets + ' ' +
                          ShellQuote((dir_ / "preview.png").string()));
    };
    const ToolResult fits = preview(DEMO_SKIN_FORM);
    EXPECT_EQ(fits.status, 0);
    EXPECT_EQ(fits.out.find("skin_art:"), std::string::npos) << fits.out;

    std::string changed = ReadAll(DEMO_SKIN_FORM);
    changed.replace(changed.find("Width = 204"), 11, "Width = 210");
    std::ofstream(dir_ / "changed.txt") << changed;
    const ToolResult misfit = preview((dir_ / "changed.txt").string());
    EXPECT_NE(misfit.out.find("skin_art: StartButton is 210x64, its picture 204x64"),
              std::string::npos)
        << misfit.out;
}

TEST_F(DemoSkin, RoundTripsThroughTheSkinTools) {
    const auto path = [&](const char* name) { return ShellQuote((dir_ / name).string()); };
    ASSERT_EQ(RunLauncherctl("skin compile " + ShellQuote(DEMO_SKIN_FORM) + " --assets " +
                             ShellQuote((dir_ / "assets").string()) + " -o " + path("first.bin"))
                  .status,
              0);
    const ToolResult text = RunLauncherctl("skin decompile " + path("first.bin") + " -o " +
                                           path("back.txt") + " --assets " + path("back"));
    ASSERT_EQ(text.status, 0) << text.out;
    ASSERT_EQ(RunLauncherctl("skin compile " + path("back.txt") + " --assets " + path("back") +
                             " -o " + path("second.bin"))
                  .status,
              0);
    // The round trip keeps the form: both blocks read back as the same text.
    const ToolResult first = RunLauncherctl("skin decompile " + path("first.bin"));
    const ToolResult second = RunLauncherctl("skin decompile " + path("second.bin"));
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.out, second.out);
    EXPECT_NE(first.out.find("object "), std::string::npos);
}

// The backdrop shows the background with its own alpha: a see-through outside, a soft shadow
// edge, an opaque body.
TEST_F(DemoSkin, BackgroundFadesOutAtItsEdges) {
    const QImage background = Picture("background.png");
    ASSERT_EQ(background.size(), QSize(900, 560));
    EXPECT_EQ(qAlpha(background.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(background.pixel(450, 280)), 255);
    const int shadow = qAlpha(background.pixel(450, 551));
    EXPECT_GT(shadow, 0);
    EXPECT_LT(shadow, 255);
}

// The launcher window is cut out by a colour key: a button picture with soft transparent edges
// would show a pale fringe of the key colour, so every button state is opaque to its corners.
TEST_F(DemoSkin, ButtonPicturesAreOpaque) {
    for (const char* name : {"start.png", "start_hot.png", "register_disabled.png", "close.png",
                             "minimize_down.png", "home_hot.png", "config.png"}) {
        const QImage picture = Picture(name);
        ASSERT_FALSE(picture.isNull()) << name;
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(picture.width() - 1, picture.height() - 1)})
            EXPECT_EQ(qAlpha(picture.pixel(corner)), 255) << name;
    }
}

}  // namespace
