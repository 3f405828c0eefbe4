/*
 * Judges archive entry names and symbolic link targets by their text alone, and a path on disk by
 * resolving it. SafeEntryPath normalises a name, LinkStaysInside builds on it to walk a link
 * target from the link's folder, and ResolvesInside asks the filesystem.
 */
#include "platform/archive/entry_path.hpp"

#include <vector>

#include "core/update/update_path.hpp"

namespace launcher::platform {

namespace {

// Runs of separators yield empty parts: "a//b" gives "a", "", "b", and a leading "/" gives a first
// empty part. At least one part is always returned.
std::vector<std::string> SplitParts(std::string_view name) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(std::move(part));
    return parts;
}

bool IsAbsolute(std::string_view name) {
    const bool rooted = !name.empty() && (name[0] == '/' || name[0] == '\\');
    // Any second character ':' counts, whatever the first, so "x:y" is refused too.
    const bool drive = name.size() >= 2 && name[1] == ':';
    return rooted || drive;
}

}  // namespace

std::optional<std::string> SafeEntryPath(std::string_view name) {
    if (IsAbsolute(name))
        return std::nullopt;
    std::string path;
    for (const std::string& part : SplitParts(name)) {
        // A ".." anywhere refuses the name, even "a/../b", which would stay inside.
        if (part == "..")
            return std::nullopt;
        if (part.empty() || part == ".")
            continue;
        // Example: "./a\\b//c" becomes "a/b/c".
        path += path.empty() ? "" : "/";
        path += part;
    }
    // Names made only of separators and dots, or empty ones, give nothing.
    if (path.empty())
        return std::nullopt;
    return path;
}

bool LinkStaysInside(std::string_view entry, std::string_view target) {
    const auto safe_entry = SafeEntryPath(entry);
    if (!safe_entry || IsAbsolute(target))
        return false;
    std::vector<std::string> folder = SplitParts(*safe_entry);
    // A safe entry path is never empty, so there is a last part to drop. For entry "a/b/l", target
    // "../x" leaves [a, x] (inside), while "../../../x" empties the folder list and is refused.
    folder.pop_back();  // the link's own name
    for (const std::string& part : SplitParts(target)) {
        if (part == "..") {
            if (folder.empty())
                return false;
            folder.pop_back();
        } else if (!part.empty() && part != ".") {
            folder.push_back(part);
        }
    }
    return true;
}

bool ResolvesInside(const std::filesystem::path& root, const std::filesystem::path& path) {
    std::error_code error;
    // weakly_canonical follows links in the part of the path that exists and normalises the rest
    // by text; any failure counts as outside.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return !error && update::IsInsideFolder(root.string(), resolved.string());
}

}  // namespace launcher::platform
