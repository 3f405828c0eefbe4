#pragma once
// Runs the real launcherctl for the tests of this folder.

#include <sys/wait.h>

#include <cstdio>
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

}  // namespace launcherctl_test
