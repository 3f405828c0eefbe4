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
    // Static, so one scratch folder is made on first use and shared by every test in the process;
    // each test then gets a subfolder named after itself.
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

// The component stream inside a skin block.
launcher::Bytes StreamOf(const fs::path& block) {
    const std::string password =
        launcher::profile::Profile::Embedded().Require("blowfish", "skin_password");
    // Decrypts the whole file with the embedded profile's skin password, then inflates the result
    // with 1 << 20 as the size bound; comparing this stream rather than the files compares the
    // components themselves.
    return launcher::skin::InflateZlib(
        launcher::config::DecryptStream(launcher::ToBytes(Read(block)), password), 1 << 20);
}

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "png body";
const std::string kBmp = std::string("BM\x10\0\0\0", 6) + "bitmap";

// Uses both asset forms, '@file:' for Picture and PictureHot and '@picture:' for Picture.Data,
// plus # character codes in Caption and a braced binary Hint, so one round trip covers each kind
// of value.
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

// Writes form.txt and an assets folder holding start.png and back.bmp, the two files kForm refers
// to.
void WriteFormWithAssets() {
    Write(Temp("form.txt"), kForm);
    fs::create_directories(Temp("assets"));
    Write(Temp("assets") / "start.png", kPng);
    Write(Temp("assets") / "back.bmp", kBmp);
}

// Only builds the command line; callers run it and may add flags such as --strict.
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
    // The # character codes in Caption come back as one quoted string of those characters.
    EXPECT_NE(text.find("Caption = '热血'"), std::string::npos) << text;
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

    // The same form gives the same bytes, so two builds compare.
    ASSERT_EQ(RunLauncherctl(Compile(Temp("form.txt"), Temp("assets"), Temp("same.bin"))).status,
              0);
    // Whole files are compared here, not just the streams, so compiling the same form twice must
    // be repeatable byte for byte.
    EXPECT_EQ(Read(Temp("same.bin")), Read(Temp("skin.bin")));
}

// Each mistake on its own line; the line and column of each finding are checked.
constexpr const char* kFlawedForm =
    "object MainForm: TMainForm\n"             // 1
    "  Width = 400\n"                          // 2
    "  Height = 300\n"                         // 3
    "  object Start: TuStartButton\n"          // 4
    "  end\n"                                  // 5
    "  object Home: TuURLButton\n"             // 6
    "    URLKind = ukHomPage\n"                // 7
    "    Picture = '@file:missing.png'\n"      // 8
    "    Colour = clRed\n"                     // 9
    "    URL = 'htp://home.example'\n"       // 10
    "    Left = 390\n"                         // 11
    "  end\n"                                  // 12
    "  object Home: TuLable\n"                 // 13
    "    Font.Color = clRedd\n"                // 14
    "    Font.Style = [fsBlod]\n"              // 15
    "    OnClick = LableClick\n"               // 16
    "  end\n"
    "end\n";

TEST(LauncherctlSkin, CheckNamesEachMistakeWithItsLineAndStrictFails) {
    WriteFormWithAssets();
    Write(Temp("flawed.txt"), kFlawedForm);
    const std::string check =
        "skin check " + ShellQuote(Temp("flawed.txt")) + " --assets " + ShellQuote(Temp("assets"));
    // Home sets Left = 390 and no size; the check takes it as 75 x 25, so its right edge at 465
    // lies past the window's width of 400.
    const auto run = RunLauncherctl(check, true);
    EXPECT_EQ(run.status, 1) << run.out;  // the missing picture file, as compile finds it
    const std::string file = Temp("flawed.txt").string();
    // Each finding reads file:line:column: object or object.property: severity: text. Objects
    // start at column 3 and their properties at column 5, and form-wide findings point at 1:1.
    for (const std::string expected : {
             ":4:3: Start: warning: unknown class TuStartButton (did you mean TuStartBtton?)",
             ":7:5: Home.URLKind: warning: unknown value ukHomPage (did you mean ukHomePage?)",
             ":8:5: Home.Picture: error: picture @file:missing.png: no file",
             ":9:5: Home.Colour: warning: TuURLButton has no property Colour (did you mean "
             "Color?)",
             ":6:3: Home: warning: the control (390, 0, 75 x 25) lies outside its window (400 x "
             "300)",
             ":10:5: Home.URL: warning: \"htp://home.example\" is not an http://, https:// or "
             "ftp:// address",
             ":13:3: Home: warning: a second control named Home",
             ":14:5: Home.Font.Color: warning: unknown colour clRedd (did you mean clRed?)",
             ":15:5: Home.Font.Style: warning: unknown font style fsBlod (did you mean fsBold?)",
             ":1:1: MainForm: warning: the skin has no start button (TuStartBtton)",
             ":1:1: MainForm: warning: the skin has no server tree (TuTreeView)",
             ":1:1: MainForm: warning: the skin has no status label (TuInfLable)",
         }) {
        EXPECT_NE(run.out.find(file + expected), std::string::npos) << expected << '\n' << run.out;
    }
    // The summary must count exactly the twelve findings listed, so an extra or a missing one
    // changes it.
    EXPECT_NE(run.out.find(file + ": 12 findings"), std::string::npos) << run.out;

    // --strict makes warnings fail the run, but the findings are still printed.
    const auto strict = RunLauncherctl(check + " --strict", true);
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.out.find(":4:3: Start: warning: unknown class"), std::string::npos);

    // A form with its start button but neither server tree nor status label.
    const auto fine = RunLauncherctl(
        "skin check " + ShellQuote(Temp("form.txt")) + " --assets " + ShellQuote(Temp("assets")) +
            " --strict",
        true);
    // form.txt has its start button, so under --strict the failure comes from the missing tree and
    // label; the start-button warning, which ends in "TuStartBtton)", must be absent.
    EXPECT_EQ(fine.status, 1) << fine.out;
    EXPECT_NE(fine.out.find("no server tree"), std::string::npos) << fine.out;
    EXPECT_EQ(fine.out.find("TuStartBtton)"), std::string::npos) << fine.out;
}

// A picture file that is not there stops compile, so check calls it an error too.
TEST(LauncherctlSkin, AMissingPictureIsAnErrorInCheckAndCompile) {
    Write(Temp("nopicture.txt"),
          "object MainForm: TMainForm\n"
          "  object Start: TuStartBtton\n"
          "    Picture = '@file:missing.png'\n"
          "  end\n"
          "end\n");
    // An empty assets folder, so missing.png cannot be found there.
    fs::create_directories(Temp("empty"));
    const std::string form = ShellQuote(Temp("nopicture.txt"));
    // check and compile get the same form and the same assets, and must report the same error at
    // the same place.
    for (const std::string& command :
         {"skin check " + form, "skin compile " + form + " -o " + ShellQuote(Temp("np.bin"))}) {
        const auto run = RunLauncherctl(command + " --assets " + ShellQuote(Temp("empty")), true);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.out.find(":3:5: Start.Picture: error: picture @file:missing.png: no file"),
                  std::string::npos)
            << command << '\n'
            << run.out;
    }
    // The failed compile must not have written its output.
    EXPECT_FALSE(fs::exists(Temp("np.bin")));
}

TEST(LauncherctlSkin, CompileAndPackRunTheCheck) {
    // Servers and Status supply the tree and the label, so the unknown class on Start is the
    // finding looked for.
    Write(Temp("misspelt.txt"),
          "object MainForm: TMainForm\n"
          "  object Start: TuStartButton\n"
          "  end\n"
          "  object Servers: TuTreeView\n"
          "  end\n"
          "  object Status: TuInfLable\n"
          "  end\n"
          "end\n");
    const std::string compile =
        "skin compile " + ShellQuote(Temp("misspelt.txt")) + " -o " + ShellQuote(Temp("skin.bin"));
    // With --strict the warning stops compile before skin.bin is written; the run below without it
    // succeeds and writes the file that the pack step then uses.
    const auto strict = RunLauncherctl(compile + " --strict", true);
    EXPECT_EQ(strict.status, 1);
    EXPECT_FALSE(fs::exists(Temp("skin.bin")));
    const auto run = RunLauncherctl(compile, true);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(":2:3: Start: warning: unknown class TuStartButton (did you mean "
                           "TuStartBtton?)"),
              std::string::npos)
        << run.out;

    // A compiled skin and a packed launcher have no lines: the object names the place.
    Write(Temp("config.json"), nlohmann::json{{"Title", "demo"}, {"sAppName", "demo"}}.dump());
    Write(Temp("base"), std::string(4096, '\x90'));
    const std::string pack = "pack --force --launcher " + ShellQuote(Temp("base")) +
                             " --config " + ShellQuote(Temp("config.json")) + " --skin " +
                             ShellQuote(Temp("skin.bin")) + " -o " + ShellQuote(Temp("packed"));
    // pack runs the check on the skin too, so --strict refuses and leaves no packed file.
    EXPECT_EQ(RunLauncherctl(pack + " --strict").status, 1);
    EXPECT_FALSE(fs::exists(Temp("packed")));
    const auto packed = RunLauncherctl(pack, true);
    ASSERT_EQ(packed.status, 0) << packed.out;
    // With no text lines, the place is given as the skin's path and the object name only.
    EXPECT_NE(packed.out.find("skin.bin: Start: warning: unknown class TuStartButton"),
              std::string::npos)
        << packed.out;
    // check reads the skin out of the packed launcher and reports its findings against the packed
    // file's path; without --strict, warnings alone still give status 0.
    const auto check = RunLauncherctl("skin check " + ShellQuote(Temp("packed")), true);
    EXPECT_EQ(check.status, 0);
    EXPECT_NE(check.out.find("packed: Start: warning: unknown class"), std::string::npos)
        << check.out;
    EXPECT_EQ(RunLauncherctl("skin check " + ShellQuote(Temp("packed")) + " --strict").status, 1);
}

TEST(LauncherctlSkin, BadFormsAndEscapingNamesWriteNothing) {
    WriteFormWithAssets();
    Write(Temp("outside.png"), kPng);
    // Each case pairs a form with a piece of the message it must produce.
    const struct {
        std::string form;
        std::string message;
    } cases[] = {
        {"object A: T\n  Left 5\nend\n", "bad.txt:2:8: expected '='"},
        {"object A: T\n  P = '@file:../outside.png'\nend\n", "leaves the asset folder"},
        {"object A: T\n  P = '@file:" + Temp("outside.png").string() + "'\nend\n",
         "leaves the asset folder"},
        {"object A: T\n  P = '@picture:missing.png'\nend\n", "missing.png"},
        {"object A: T\n  P = '@picture:start.png'\n  Q = '@file:'\nend\n", "leaves"},
    };
    // In "  Left 5", column 8 is the 5, where '=' was expected. A relative path that climbs out,
    // an absolute path and an empty '@file:' name are all refused as leaving the asset folder. A
    // missing '@picture:' file is named in the message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        Write(Temp("bad.txt"), c.form);
        const auto run =
            RunLauncherctl(Compile(Temp("bad.txt"), Temp("assets"), Temp("bad.bin")), true);
        // Any nonzero status is accepted; what each case must show is the message and that no
        // output was written.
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
