#pragma once
// The user's folders after the XDG base directory and user directory conventions.

#include <filesystem>

namespace launcher::store {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path ConfigFolder();

// XDG_DESKTOP_DIR of the user-dirs.dirs file in the configuration folder, else ~/Desktop.
std::filesystem::path DesktopFolder();
// XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path DataFolder();

}  // namespace launcher::store
