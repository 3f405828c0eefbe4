#pragma once
// Recognising a game client directory, comparing version texts and listing files.

#include <filesystem>
#include <string_view>
#include <vector>

namespace launcher::launch {

// Holds the sub-directories "mod_launcher" and "mod_tarn" and the file "libcocos2d.dll".
bool IsGameClientDir(const std::filesystem::path& folder);

// 1 when a is newer, -1 when b is newer, 0 when equal, -2 when the texts have a different
// number of "."-separated parts. A part that is not a decimal integer counts as -1.
int CompareVersion(std::string_view a, std::string_view b);

// The files (not directories) of `folder` whose names match `pattern` ("*" and "?" wildcards,
// letter case ignored as on Windows), in the order the system lists them; empty when the
// folder does not exist.
std::vector<std::filesystem::path> ListFiles(const std::filesystem::path& folder,
                                             std::string_view pattern);

}  // namespace launcher::launch
