#pragma once
// Runs the real launcherctl for the tests of this folder.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace launcherctl_test {

struct ToolResult {
    int status;       // exit code, or -1 when the program did not end normally
    std::string out;  // standard output (with standard error when merged)
};

// One shell word.
inline std::string ShellQuote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command line; its standard output is collected.
inline ToolResult RunCommand(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {-1, ""};
    std::string out;
    char chunk[4096];
    while (const std::size_t n = fread(chunk, 1, sizeof chunk, pipe))
        out.append(chunk, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// `arguments` are shell words (see ShellQuote). Standard error is dropped, or merged into the
// output with `merge_errors`.
inline ToolResult RunLauncherctl(const std::string& arguments, bool merge_errors = false) {
    return RunCommand(std::string(LAUNCHERCTL) + ' ' + arguments +
                      (merge_errors ? " 2>&1" : " 2>/dev/null"));
}

inline void WriteFile(const std::filesystem::path& path, const std::string& data) {
    std::ofstream(path, std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

inline bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct ToolRun {
    int status;  // exit code, or -1 when the program did not end normally
    std::string out;
    std::string err;
};

// Runs launcherctl with `input` on standard input and its two outputs kept apart; the streams
// pass through files in `folder` (the test's own folder). A run that does not end within a
// minute (a server that should have refused to start) is stopped: status 124.
inline ToolRun RunLauncherctlIn(const std::filesystem::path& folder, const std::string& arguments,
                                const std::string& input = "") {
    WriteFile(folder / "stdin", input);
    const std::string command = "timeout 60 " + std::string(LAUNCHERCTL) + ' ' + arguments + " <" +
                                ShellQuote(folder / "stdin") + " >" +
                                ShellQuote(folder / "stdout") + " 2>" +
                                ShellQuote(folder / "stderr");
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(folder / "stdout"),
            ReadFile(folder / "stderr")};
}

}  // namespace launcherctl_test
