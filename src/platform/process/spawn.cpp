/*
 * Starts a program through posix_spawnp with a null-terminated argument array that points into the
 * caller's strings, a change-directory file action and this process's environment.
 */
#include "platform/process/spawn.hpp"

#include <spawn.h>

extern char** environ;

namespace launcher::process {

namespace {

// Pairs init with destroy; copying would destroy the same actions twice.
struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

}  // namespace

SpawnResult Spawn(const std::string& program, const std::vector<std::string>& argv,
                  const std::filesystem::path& cwd) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    FileActions actions;
    SpawnResult result;
    // This glibc extension returns an errno value; on failure pid is still -1.
    result.error = posix_spawn_file_actions_addchdir_np(&actions.actions, cwd.c_str());
    if (result.error != 0)
        return result;
    // glibc reports a failed exec (missing program, bad working directory) as the result.
    result.error =
        posix_spawnp(&result.pid, program.c_str(), &actions.actions, nullptr, args.data(), environ);
    if (result.error != 0)
        result.pid = -1;
    return result;
}

}  // namespace launcher::process
