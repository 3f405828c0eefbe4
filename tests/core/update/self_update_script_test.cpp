/*
 * Checks the scripts that finish a self-update by swapping files. The Windows batch text is
 * compared byte for byte, and the name filters are shown what they must refuse. The POSIX shell
 * script is run for real in a scratch tree under the temp folder, with a forked child whose pid is
 * handed over as the old launcher's. ScriptPlan carries the paths to delete, the matching source
 * and destination lists, the folder to remove afterwards and optional SHA-256 digests that the
 * shell swap checks again.
 */
#include "core/update/file_digest.hpp"
#include "core/update/self_update_script.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace launcher::update {
namespace {

namespace fs = std::filesystem;

TEST(BatchScript, PlainFileHasNoRdLine) {
    ScriptPlan plan{"C:\\Mir\\登录器.exe", "C:\\Mir\\登录器.exe",  "C:\\Mir\\new.exe",
                    {"C:\\Mir\\new.exe"},  {"C:\\Temp\\tmp1.tmp"}, "C:\\Temp\\", {}};
    const std::string expected =
        ":DelMySelf\r\n"
        "del \"C:\\Mir\\\xb5\xc7\xc2\xbc\xc6\xf7.exe\"\r\n"
        "if exist \"C:\\Mir\\\xb5\xc7\xc2\xbc\xc6\xf7.exe\" goto DelMySelf\r\n"
        ":DelMyOldExe\r\n"
        "del \"C:\\Mir\\\xb5\xc7\xc2\xbc\xc6\xf7.exe\"\r\n"
        "if exist \"C:\\Mir\\\xb5\xc7\xc2\xbc\xc6\xf7.exe\" goto DelMyOldExe\r\n"
        ":DeleteDest0\r\n"
        "del \"C:\\Mir\\new.exe\"\r\n"
        "if exist \"C:\\Mir\\new.exe\" goto DeleteDest0\r\n"
        ":moveFile0\r\n"
        "move \"C:\\Temp\\tmp1.tmp\" \"C:\\Mir\\new.exe\"\r\n"
        "if exist \"C:\\Temp\\tmp1.tmp\" goto moveFile0\r\n"
        "\"C:\\Mir\\new.exe\"\r\n"
        "del %0\r\n";
    EXPECT_EQ(BatchScript(plan, "C:\\Temp", "CP936"), expected);
}

// An empty second path drops the DelMyOldExe loop. Because C:\Temp\X1 differs from the temp folder
// C:\Temp\, rd/s/q removes it after the moves and before the start.
TEST(BatchScript, TwoFilePackageRemovesItsFolder) {
    ScriptPlan plan{"C:\\Mir\\a.exe",
                    "",
                    "C:\\Mir\\a.exe",
                    {"C:\\Mir\\a.exe", "C:\\Mir\\data\\b.dll"},
                    {"C:\\Temp\\X1\\a.exe", "C:\\Temp\\X1\\data\\b.dll"},
                    "C:\\Temp\\X1",
                    {}};
    const std::string expected =
        ":DelMySelf\r\n"
        "del \"C:\\Mir\\a.exe\"\r\n"
        "if exist \"C:\\Mir\\a.exe\" goto DelMySelf\r\n"
        ":DeleteDest0\r\n"
        "del \"C:\\Mir\\a.exe\"\r\n"
        "if exist \"C:\\Mir\\a.exe\" goto DeleteDest0\r\n"
        ":DeleteDest1\r\n"
        "del \"C:\\Mir\\data\\b.dll\"\r\n"
        "if exist \"C:\\Mir\\data\\b.dll\" goto DeleteDest1\r\n"
        ":moveFile0\r\n"
        "move \"C:\\Temp\\X1\\a.exe\" \"C:\\Mir\\a.exe\"\r\n"
        "if exist \"C:\\Temp\\X1\\a.exe\" goto moveFile0\r\n"
        ":moveFile1\r\n"
        "move \"C:\\Temp\\X1\\data\\b.dll\" \"C:\\Mir\\data\\b.dll\"\r\n"
        "if exist \"C:\\Temp\\X1\\data\\b.dll\" goto moveFile1\r\n"
        "rd/s/q \"C:\\Temp\\X1\"\r\n"
        "\"C:\\Mir\\a.exe\"\r\n"
        "del %0\r\n";
    EXPECT_EQ(BatchScript(plan, "C:\\Temp\\", "CP936"), expected);
}

// Names may hold spaces and non-ASCII letters, but not quotes, separators, a drive colon, shell or
// batch metacharacters, wildcards or line breaks. Package entries must be relative, with no "..",
// no empty segment and no trailing slash.
TEST(ScriptNames, RefusesWhatAScriptWouldReadAsMore) {
    for (const char* good : {"launcher", "登录器.exe", "Mir Launcher.exe", "a-b_c.1"})
        EXPECT_TRUE(IsSafeScriptName(good)) << good;
    for (const char* bad :
         {"",    ".",   "..",  "a\"b", "a'b", "a/b", "a\\b", "C:x", "a&b", "a|b",  "a;b", "a$b",
          "a`b", "a%b", "a!b", "a>b",  "a<b", "a^b", "a(b)", "a*",  "a?",  "a\nb", "a\rb"})
        EXPECT_FALSE(IsSafeScriptName(bad)) << bad;
    EXPECT_TRUE(IsSafePackageEntry("data/b.dll"));
    for (const char* bad : {"../a.exe", "data/../../a", "/etc/x", "data//b", "data/"})
        EXPECT_FALSE(IsSafePackageEntry(bad)) << bad;
}

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Parent folders are created first so that nested targets can be written, and binary mode keeps
// the bytes exact.
void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Runs the shell script in a fresh folder: an old launcher, an extraction folder with the new
// launcher (a script that records it ran, and where) and a companion file.
class ShellScriptRun : public ::testing::Test {
  protected:
    // The root is named after the process id, so two runs on one machine use different trees, and
    // leftovers from an aborted run are cleared first. The new launcher is a shell script that
    // writes its working folder into "started", so where that file appears shows the folder it ran
    // in.
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("self_update_sh_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        home_ = root_ / "home";
        extract_ = root_ / "tmp" / "X1";
        WriteFile(home_ / "launcher", "old");
        fs::permissions(home_ / "launcher", fs::perms::owner_all);
        WriteFile(extract_ / "launcher", "#!/bin/sh\npwd > started\n");
        WriteFile(extract_ / "data" / "b.dat", "companion");
        plan_ = {(home_ / "launcher").string(),
                 (home_ / "launcher").string(),
                 (home_ / "launcher").string(),
                 {(home_ / "launcher").string(), (home_ / "data" / "b.dat").string()},
                 {(extract_ / "launcher").string(), (extract_ / "data" / "b.dat").string()},
                 extract_.string(),
                 {}};
    }
    void TearDown() override { fs::remove_all(root_); }

    // Runs the script while a stand-in for the old launcher lives for a moment.
    void Run() {
        // The child sleeps 300 ms and leaves through _exit, so it never returns into the test
        // framework or runs the parent's exit handlers.
        const pid_t old = ::fork();
        if (old == 0) {
            ::usleep(300000);
            ::_exit(0);
        }
        const fs::path script = root_ / "tmp" / "swap.sh";
        // The arguments are the plan, the temp folder, the pid passed as the old launcher's, and
        // the folder the new launcher starts in.
        WriteFile(script, ShellScript(plan_, (root_ / "tmp").string(), old, home_.string()));
        // The child is reaped on its own thread while system() blocks, so it does not linger as a
        // zombie after its 300 ms.
        std::thread reaper([old] { ::waitpid(old, nullptr, 0); });
        EXPECT_EQ(std::system(("sh '" + script.string() + "'").c_str()), 0);
        reaper.join();
        EXPECT_FALSE(fs::exists(script));
        // The started launcher can write its marker after system() returns, so this polls up to 50
        // times at 50 ms intervals, 2.5 s in all.
        for (int i = 0; i < 50 && !fs::exists(home_ / "started"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    fs::path root_, home_, extract_;
    ScriptPlan plan_;
};

TEST_F(ShellScriptRun, SwapsTheFilesAndStartsTheNewLauncherInTheWorkingFolder) {
    Run();
    EXPECT_EQ(ReadAll(home_ / "launcher"), "#!/bin/sh\npwd > started\n");
    // The extracted launcher was written without an execute bit, so this checks that the swap
    // leaves it executable.
    EXPECT_NE(fs::status(home_ / "launcher").permissions() & fs::perms::owner_exec,
              fs::perms::none);
    EXPECT_EQ(ReadAll(home_ / "data" / "b.dat"), "companion");
    EXPECT_EQ(ReadAll(home_ / "started"), home_.string() + "\n");
    // Only the extraction folder X1 goes; the temp folder that held it stays.
    EXPECT_FALSE(fs::exists(extract_));
    EXPECT_TRUE(fs::exists(root_ / "tmp"));
}

// The second source does not exist. The home launcher therefore keeps its old text, and the old
// launcher is the one that starts.
TEST_F(ShellScriptRun, AFileThatCannotBePlacedKeepsAndStartsTheOldLauncher) {
    WriteFile(home_ / "launcher", "#!/bin/sh\necho old > started\n");
    plan_.start = (home_ / "renamed").string();
    plan_.destinations[0] = plan_.start;
    plan_.sources[1] = (extract_ / "missing").string();
    Run();
    EXPECT_EQ(ReadAll(home_ / "launcher"), "#!/bin/sh\necho old > started\n");
    EXPECT_EQ(ReadAll(home_ / "started"), "old\n");
}

// A file changed in the temporary folder after the launcher checked it is never put in place.
TEST_F(ShellScriptRun, AFileSwappedAfterTheCheckKeepsAndStartsTheOldLauncher) {
    // The digests are taken before the extracted launcher is rewritten, so its recheck fails while
    // the companion's digest still matches.
    WriteFile(home_ / "launcher", "#!/bin/sh\necho old > started\n");
    plan_.sha256 = {*FileDigestHex(extract_ / "launcher", DigestKind::kSha256),
                    *FileDigestHex(extract_ / "data" / "b.dat", DigestKind::kSha256)};
    WriteFile(extract_ / "launcher", "#!/bin/sh\necho swapped > started\n");
    Run();
    EXPECT_EQ(ReadAll(home_ / "launcher"), "#!/bin/sh\necho old > started\n");
    EXPECT_EQ(ReadAll(home_ / "started"), "old\n");
    EXPECT_EQ(ReadAll(home_ / "data" / "b.dat"), "companion");  // checked and unchanged
}

// Under a new name, the old launcher file is deleted rather than overwritten, and the new one is
// placed under the new name and started.
TEST_F(ShellScriptRun, ANewNameReplacesTheOldLauncher) {
    plan_.start = (home_ / "renamed").string();
    plan_.destinations[0] = plan_.start;
    Run();
    EXPECT_FALSE(fs::exists(home_ / "launcher"));
    EXPECT_EQ(ReadAll(home_ / "renamed"), "#!/bin/sh\npwd > started\n");
    EXPECT_TRUE(fs::exists(home_ / "started"));
}

}  // namespace
}  // namespace launcher::update
