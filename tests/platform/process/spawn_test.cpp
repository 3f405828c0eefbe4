// Starting a program without a shell: arguments arrive unchanged, in the given folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/process/spawn.hpp"

using namespace launcher;
namespace fs = std::filesystem;

namespace {

int WaitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Spawn, ArgumentsAndWorkingDirectoryReachTheProgram) {
    const fs::path dir = fs::path(testing::TempDir()) / "spawn dir";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The test's child prints its folder and arguments; the arguments carry shell syntax that
    // must arrive as plain text.
    const std::vector<std::string> argv = {
        "sh", "-c", "pwd > out; printf '%s\\n' \"$@\" >> out", "sh", "a b", "$HOME", "x;y", "'q'"};
    const process::SpawnResult result = process::Spawn("sh", argv, dir);
    ASSERT_EQ(result.error, 0);
    EXPECT_EQ(WaitFor(result.pid), 0);
    std::ifstream out(dir / "out");
    const std::string text{std::istreambuf_iterator<char>(out), {}};
    EXPECT_EQ(text, dir.string() + "\na b\n$HOME\nx;y\n'q'\n");
    fs::remove_all(dir);
}

TEST(Spawn, FailuresReportTheSystemError) {
    const auto missing = process::Spawn("/nonexistent/Game.exe", {"Game.exe"}, "/");
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_EQ(missing.pid, -1);
    const auto no_folder = process::Spawn("true", {"true"}, "/nonexistent-folder");
    EXPECT_NE(no_folder.error, 0);
}

}  // namespace
