#pragma once
// What to run for the game start: program, arguments and working directory, never a shell
// command line. A Windows Game.exe runs through the profile's Windows-compatibility runner
// ("[launch] windows_runner", wine by default), which is handed paths in its own form.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile/profile.hpp"

namespace launcher::launch {

inline constexpr const char* kGameExeName = "Game.exe";
inline constexpr const char* kDefaultWindowsRunner = "wine";

struct GameCommand {
    std::string program;            // looked up in PATH when it has no slash
    std::vector<std::string> argv;  // argv[0] included
    std::filesystem::path cwd;
};

// The path as a Windows program under the runner sees it: "/a/b c/x" becomes "Z:\a\b c\x".
std::string ToRunnerPath(const std::filesystem::path& path);

// "[launch] windows_runner" of the profile, wine when unset.
std::string WindowsRunner(const profile::Profile& profile);

// `params_text` is the enciphered record. `pe_image` tells whether Game.exe is a Windows image.
GameCommand PlanGameCommand(const std::filesystem::path& mir_path, std::string_view params_text,
                            bool pe_image, std::string_view windows_runner);

}  // namespace launcher::launch
