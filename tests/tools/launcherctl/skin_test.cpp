// skin compile and skin decompile, run as the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/config/appended_config.hpp"
#include "core/config/blowfish.hpp"
#include "core/profile/profile.hpp"
#include "core/skin/skin_block.hpp"
#include "run_launcherctl.hpp"
#include "support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;
using launcherctl_test::RunLauncherctl;
using launcherctl_test::ShellQuote;

// A folder per test, so tests run side by side do not share files; removed at exit.
fs::path Temp(const std::string& name) {
    static const launcher::testing::ScratchFolder folder("launcherctl_skin");
    const fs::path dir = folder / testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    return dir / name;
}

void Write(const fs::path& path, const std::string& data) {
    std::ofstream(path, std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The component stream inside a skin block (the IV differs from one compile to the next).
launcher::Bytes StreamOf(const fs::path& block) {
    const std::string password =
        launcher::profile::Profile::Embedded().Require("blowfish", "skin_password");
    return launcher::skin::InflateZlib(
        launcher::config::DecryptStream(launcher::ToBytes(Read(block)), password), 1 << 20);
}

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "png body";
const std::string kBmp = std::string("BM\x10\0\0\0", 6) + "bitmap";

constexpr const char* kForm =
    "object MainForm: TMainForm\n"
    "  Width = 867\n"
    "  Caption = #28909#34880\n"
    "  object StartButton: TuStartBtton\n"
    "    Picture = '@file:start.png'\n"
    "    PictureHot = '@file:start.png'\n"
    "  end\n"
    "  object Background: TuImage\n"
    "    Picture.Data = '@picture:back.bmp'\n"
    "    Hint = {0102}\n"
    "  end\n"
    "end\n";

void WriteFormWithAssets() {
    Write(Temp("form.txt"), kForm);
    fs::create_directories(Temp("assets"));
    Write(Temp("assets") / "start.png", kPng);
    Write(Temp("assets") / "back.bmp", kBmp);
}

std::string Compile(const fs::path& form, const fs::path& assets, const fs::path& out) {
    return "skin compile " + ShellQuote(form) + " --assets " + ShellQuote(assets) + " -o " +
           ShellQuote(out);
}

TEST(LauncherctlSkin, CompileDecompileCompileGivesTheSameStream) {
    WriteFormWithAssets();
    ASSERT_EQ(RunLauncherctl(Compile(Temp("form.txt"), Temp("assets"), Temp("skin.bin"))).status,
              0);
    const auto decompile =
        RunLauncherctl("skin decompile " + ShellQuote(Temp("skin.bin")) + " --assets " +
                       ShellQuote(Temp("out")) + " -o " + ShellQuote(Temp("again.txt")));
    ASSERT_EQ(decompile.status, 0);
    const std::string text = Read(Temp("again.txt"));
    EXPECT_NE(text.find("PictureHot = '@file:StartButton.PictureHot.png'"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Picture.Data = '@picture:Background.Picture.Data.bmp'"),
              std::string::npos);
    EXPECT_EQ(Read(Temp("out") / "StartButton.PictureHot.png"), kPng);
    EXPECT_EQ(Read(Temp("out") / "Background.Picture.Data.bmp"), kBmp);
    ASSERT_EQ(RunLauncherctl(Compile(Temp("again.txt"), Temp("out"), Temp("again.bin"))).status, 0);
    EXPECT_EQ(StreamOf(Temp("again.bin")), StreamOf(Temp("skin.bin")));

    // Without --assets the pictures stay inline and the text still compiles to the stream.
    const auto inline_text = RunLauncherctl("skin decompile " + ShellQuote(Temp("skin.bin")));
    ASSERT_EQ(inline_text.status, 0);
    Write(Temp("inline.txt"), inline_text.out);
    ASSERT_EQ(RunLauncherctl("skin compile " + ShellQuote(Temp("inline.txt")) + " -o " +
                             ShellQuote(Temp("inline.bin")))
                  .status,
              0);
    EXPECT_EQ(StreamOf(Temp("inline.bin")), StreamOf(Temp("skin.bin")));
}

TEST(LauncherctlSkin, BadFormsAndEscapingNamesWriteNothing) {
    WriteFormWithAssets();
    Write(Temp("outside.png"), kPng);
    const struct {
        std::string form;
        std::string message;
    } cases[] = {
        {"object A: T\n  Left 5\nend\n", "line 2, column 8: expected '='"},
        {"object A: T\n  P = '@file:../outside.png'\nend\n", "leaves the asset folder"},
        {"object A: T\n  P = '@file:" + Temp("outside.png").string() + "'\nend\n",
         "leaves the asset folder"},
        {"object A: T\n  P = '@picture:missing.png'\nend\n", "missing.png"},
        {"object A: T\n  P = '@picture:start.png'\n  Q = '@file:'\nend\n", "leaves"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        Write(Temp("bad.txt"), c.form);
        const auto run =
            RunLauncherctl(Compile(Temp("bad.txt"), Temp("assets"), Temp("bad.bin")), true);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(Temp("bad.bin")));
    }
}

TEST(LauncherctlSkin, DecompilesThePackedLauncher) {
    WriteFormWithAssets();
    ASSERT_EQ(RunLauncherctl(Compile(Temp("form.txt"), Temp("assets"), Temp("skin.bin"))).status,
              0);
    Write(Temp("base"), std::string(4096, '\x90'));
    Write(Temp("config.json"), nlohmann::json{{"Title", "demo"}, {"sAppName", "demo"}}.dump());
    ASSERT_EQ(RunLauncherctl("pack --force --launcher " + ShellQuote(Temp("base")) + " --config " +
                             ShellQuote(Temp("config.json")) + " --skin " +
                             ShellQuote(Temp("skin.bin")) + " -o " + ShellQuote(Temp("packed")))
                  .status,
              0);
    const auto from_skin = RunLauncherctl("skin decompile " + ShellQuote(Temp("skin.bin")));
    const auto from_launcher = RunLauncherctl("skin decompile " + ShellQuote(Temp("packed")));
    ASSERT_EQ(from_launcher.status, 0);
    EXPECT_EQ(from_launcher.out, from_skin.out);
    EXPECT_NE(from_launcher.out.find("object StartButton: TuStartBtton"), std::string::npos);

    // A record whose skin range lies past the end of the file is refused.
    const std::string skin = Read(Temp("skin.bin"));
    const launcher::Bytes area = launcher::config::BuildConfigArea(
        {}, launcher::ToBytes(skin), 1000000,
        launcher::config::ConfigKeys::FromProfile(launcher::profile::Profile::Embedded()));
    Write(Temp("bad_range"), std::string(4096, '\x90') + launcher::ToString(area));
    const auto bad_range = RunLauncherctl("skin decompile " + ShellQuote(Temp("bad_range")), true);
    EXPECT_NE(bad_range.status, 0);
    EXPECT_NE(bad_range.out.find("not inside the file"), std::string::npos) << bad_range.out;

    // A file that is neither deciphers to nothing readable.
    Write(Temp("junk"), "not a skin at all");
    EXPECT_NE(RunLauncherctl("skin decompile " + ShellQuote(Temp("junk"))).status, 0);
}

}  // namespace
