/*
 * Resolves the user's configuration, data and desktop folders from the XDG environment variables
 * and the user-dirs.dirs file. Each falls back to a folder under HOME, or under "/" when HOME is
 * unset or empty. The desktop lookup reads every line of the file and keeps the last valid
 * XDG_DESKTOP_DIR entry.
 */
#include "platform/store/user_dirs.hpp"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace launcher::store {

namespace fs = std::filesystem;

namespace {

fs::path HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) : fs::path("/");
}

// The value of `XDG_DESKTOP_DIR="$HOME/..."` or `XDG_DESKTOP_DIR="/..."`; other forms are
// not valid in that file.
std::optional<fs::path> DesktopEntry(std::string line) {
    const std::string prefix = "XDG_DESKTOP_DIR=\"";
    // The size check needs at least one character after the prefix, so the closing quote tested by
    // back() can never be the prefix's own quote.
    if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') {
        return std::nullopt;
    }
    const std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    if (value.rfind("$HOME", 0) == 0)
        return HomeFolder() / fs::path(value.substr(5)).relative_path();
    if (!value.empty() && value.front() == '/')
        return fs::path(value);
    return std::nullopt;
}

}  // namespace

fs::path ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && fs::path(config).is_absolute())
        return config;
    return HomeFolder() / ".config";
}

fs::path DataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && fs::path(data).is_absolute())
        return data;
    return HomeFolder() / ".local" / "share";
}

fs::path DesktopFolder() {
    std::ifstream file(ConfigFolder() / "user-dirs.dirs");
    std::optional<fs::path> desktop;
    // A later valid entry overrides an earlier one. A missing or unreadable file yields no lines,
    // which leads to the ~/Desktop fallback.
    for (std::string line; std::getline(file, line);) {
        if (auto entry = DesktopEntry(line))
            desktop = entry;
    }
    return desktop.value_or(HomeFolder() / "Desktop");
}

}  // namespace launcher::store
