#pragma once
// Archive entry names are outside input: they decide where bytes are written.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace launcher::platform {

// The entry's path relative to the destination with '/' separators ('\' counts as one too),
// "." parts dropped; nothing when it is absolute, names a drive, or has a ".." part.
std::optional<std::string> SafeEntryPath(std::string_view name);

// Whether a symbolic link entry named `entry` that points to `target` stays inside the
// destination, judged from the texts alone (nothing on disk is consulted).
bool LinkStaysInside(std::string_view entry, std::string_view target);

// Whether `path` is `root` or lies below it once symbolic links already on disk are followed.
// `root` must be canonical.
bool ResolvesInside(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace launcher::platform
