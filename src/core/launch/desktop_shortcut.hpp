#pragma once
// The launcher's shortcut on the desktop: a ".desktop" launcher file named after sAppName.

#include <filesystem>
#include <string>
#include <string_view>

namespace launcher::launch {

enum class ShortcutResult {
    kExists,  // a shortcut of that name is there already; left alone
    kCreated,
    kFailed,      // the file could not be written
    kUnsafeName,  // the title is no plain file name; nothing written
};

// The launcher's icon for its shortcut: PNG file bytes, written as TITLE.png into `folder`.
struct DesktopIcon {
    std::filesystem::path folder;
    std::string png;
};

// The desktop entry text that starts `target` in its own folder, showing the icon file `icon`
// when one is given.
std::string DesktopEntryText(const std::filesystem::path& target, std::string_view title,
                             const std::filesystem::path& icon = {});

// The launcher file a shortcut should start: the first that exists of the launcher under its
// configured name in its own folder, the copy in the game client folder and the running file;
// the running file when none does.
std::filesystem::path ShortcutTarget(const std::filesystem::path& named,
                                     const std::filesystem::path& client_copy,
                                     const std::filesystem::path& running);

// Writes desktop_folder/title.desktop unless it exists, with its icon file when `icon` is given
// and can be written. A desktop folder that does not exist yet (a new account) is created first.
ShortcutResult CreateDesktopShortcut(const std::filesystem::path& desktop_folder,
                                     const std::filesystem::path& target, std::string_view title,
                                     const DesktopIcon* icon = nullptr);

}  // namespace launcher::launch
