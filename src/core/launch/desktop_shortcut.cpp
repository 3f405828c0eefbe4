/*
 * Builds and writes a desktop entry that starts a launcher file. The entry text is assembled with
 * its values escaped, an optional PNG icon is written beside it, and the file is made executable
 * for its owner. ShortcutTarget picks which launcher file the entry starts.
 */
#include "core/launch/desktop_shortcut.hpp"

#include <fstream>
#include <system_error>

#include "core/launch/client_location.hpp"

namespace launcher::launch {

namespace fs = std::filesystem;

namespace {

// String values of desktop entries escape backslashes and control characters, so a title
// cannot start a new key line.
std::string EscapeValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// One quoted argument of the Exec key, before the string escaping of the whole value.
std::string QuoteExecArgument(std::string_view argument) {
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

// The icon file beside the entry's other files; empty when it cannot be written.
fs::path WriteIcon(const DesktopIcon& icon, std::string_view title) {
    std::error_code error;
    fs::create_directories(icon.folder, error);
    const fs::path file = icon.folder / (std::string(title) + ".png");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << icon.png;
    // A file that could not be opened leaves the stream failed, so flush reports failure and an
    // empty path is returned.
    return out.flush() ? file : fs::path();
}

}  // namespace

std::string DesktopEntryText(const fs::path& target, std::string_view title, const fs::path& icon) {
    // With no icon file, the Icon key is left out entirely.
    const std::string icon_line = icon.empty() ? "" : "Icon=" + EscapeValue(icon.string()) + "\n";
    // The Exec argument is quoted first and then string-escaped, so each backslash doubles again:
    // a path /a$b becomes Exec="/a\\$b".
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           EscapeValue(title) +
           "\n"
           "Comment=" +
           EscapeValue(title) +
           "\n"
           "Exec=" +
           EscapeValue(QuoteExecArgument(target.string())) +
           "\n"
           "Path=" +
           EscapeValue(target.parent_path().string()) +
           "\n"
           "Terminal=false\n" +
           icon_line;
}

fs::path ShortcutTarget(const fs::path& named, const fs::path& client_copy,
                        const fs::path& running) {
    std::error_code error;
    // An error from is_regular_file reads as false and moves on to the next candidate.
    for (const fs::path& candidate : {named, client_copy}) {
        if (fs::is_regular_file(candidate, error))
            return candidate;
    }
    return running;
}

ShortcutResult CreateDesktopShortcut(const fs::path& desktop_folder, const fs::path& target,
                                     std::string_view title, const DesktopIcon* icon) {
    if (!IsPlainFileName(title))
        return ShortcutResult::kUnsafeName;
    const fs::path file = desktop_folder / (std::string(title) + ".desktop");
    std::error_code error;
    // symlink_status also counts a broken symbolic link as an existing shortcut, so the link is
    // neither followed nor overwritten.
    if (fs::exists(fs::symlink_status(file, error)))
        return ShortcutResult::kExists;
    fs::create_directories(desktop_folder, error);
    const fs::path icon_file = icon ? WriteIcon(*icon, title) : fs::path();
    {
        // The stream is closed at the end of this block, before the permissions change.
        std::ofstream out(file, std::ios::binary);
        out << DesktopEntryText(target, title, icon_file);
        if (!out.flush())
            return ShortcutResult::kFailed;
    }
    // Desktops start only entries their owner may execute.
    fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add, error);
    return ShortcutResult::kCreated;
}

}  // namespace launcher::launch
