#pragma once
// The script that replaces the launcher after it has ended. One list of steps, written either as
// the Windows command script or as the POSIX shell script the Linux build runs.

#include <string>
#include <string_view>
#include <vector>

namespace launcher::update {

struct ScriptPlan {
    std::string running;                    // the running launcher's full path
    std::string old_launcher;               // the launcher's path in the launcher folder
    std::string start;                      // the program started at the end
    std::vector<std::string> destinations;  // where each source ends up, paired by position
    std::vector<std::string> sources;       // the files as fetched or unpacked
    std::string remove_folder;  // the extraction folder; kept when it is the temp folder
    // The sha256 of each source when it was checked, paired by position; the shell script
    // places no file that differs (empty: not checked).
    std::vector<std::string> sha256;
};

// True when `name` may be written into a script as a file name: not empty, not "." or "..", no
// path separators, quotes, control characters or shell and batch metacharacters.
bool IsSafeScriptName(std::string_view name);

// True when a package entry's relative name stays inside its folder and each part of it is a
// safe script name.
bool IsSafePackageEntry(std::string_view entry);

// The Windows command script: lines ended by CR LF, text in the ANSI code page `codepage`.
// The extraction folder is removed only when it differs from `temp_folder`.
std::string BatchScript(const ScriptPlan& plan, std::string_view temp_folder,
                        std::string_view codepage);

// The shell script: waits (bounded) for process `old_pid` to end, renames each new file into
// place beside its destination so the launcher file is never missing (and only when it still
// has the sha256 it had when the launcher checked it), starts the new launcher
// detached at low priority in `working_folder`, then removes the extraction folder and itself.
std::string ShellScript(const ScriptPlan& plan, std::string_view temp_folder, long old_pid,
                        std::string_view working_folder);

}  // namespace launcher::update
