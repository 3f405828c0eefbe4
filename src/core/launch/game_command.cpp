/*
 * Builds the game start as a program, an argument vector and a working directory. Game.exe either
 * runs directly or, as a Windows image, goes to a compatibility runner along with its path
 * rewritten into the runner's drive form.
 */
#include "core/launch/game_command.hpp"

#include <algorithm>

namespace launcher::launch {

std::string ToRunnerPath(const std::filesystem::path& path) {
    // absolute() resolves a relative path against the current directory, and lexically_normal
    // drops "." and ".." parts before the slashes are swapped, so "/a/./b/../c" gives "Z:\a\c".
    std::string text = std::filesystem::absolute(path).lexically_normal().string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return "Z:" + text;
}

std::string WindowsRunner(const profile::Profile& profile) {
    return profile.Get("launch", "windows_runner", kDefaultWindowsRunner);
}

GameCommand PlanGameCommand(const std::filesystem::path& mir_path, std::string_view params_text,
                            bool pe_image, std::string_view windows_runner) {
    const std::filesystem::path game = mir_path / kGameExeName;
    GameCommand command;
    command.cwd = mir_path;
    if (pe_image) {
        // An empty runner text falls back to the default, so program and argv[0] are never empty.
        command.program = windows_runner.empty() ? kDefaultWindowsRunner : windows_runner;
        // The record text is passed as one argument and is never split, since no shell is
        // involved.
        command.argv = {command.program, ToRunnerPath(game), std::string(params_text)};
    } else {
        command.program = game.string();
        command.argv = {command.program, std::string(params_text)};
    }
    return command;
}

}  // namespace launcher::launch
