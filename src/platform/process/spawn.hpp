#pragma once
// Starting a program without a shell: the arguments reach it exactly as given.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace launcher::process {

struct SpawnResult {
    pid_t pid = -1;  // the started process when error is 0
    int error = 0;   // errno value of the failure, 0 on success
};

// Starts `program` (looked up in PATH when it holds no slash) with `argv` (argv[0] included)
// in the working directory `cwd`, with this process's environment. The child is not waited
// for.
SpawnResult Spawn(const std::string& program, const std::vector<std::string>& argv,
                  const std::filesystem::path& cwd);

}  // namespace launcher::process
