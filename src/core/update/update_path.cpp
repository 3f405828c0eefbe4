/*
 * Turns the folder and file text of an update item into a path under the home folder, and checks
 * on the text alone whether a path stays inside a folder. Both separators are accepted throughout,
 * and each result uses '/'.
 */
#include "core/update/update_path.hpp"

#include <filesystem>

namespace launcher::update {

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string WithTrailingSeparator(std::string_view text) {
    std::string result(text);
    if (result.empty() || !IsSeparator(result.back()))
        result += '/';
    return result;
}

// Every separator becomes '/', and a run of them one.
std::string CollapseSeparators(std::string_view text) {
    std::string result;
    for (char c : text) {
        if (!IsSeparator(c))
            result += c;
        else if (result.empty() || result.back() != '/')
            result += '/';
    }
    return result;
}

}  // namespace

std::string FullPath(std::string_view home, std::string_view resource, std::string_view path) {
    // Never empty after this, so front() below is always valid.
    std::string folder = WithTrailingSeparator(path);
    // Example: path "$mods", resource "res" and home "C:\\game" give "C:/game/res/mods/".
    if (folder.front() == '$') {
        folder = WithTrailingSeparator(resource) + folder.substr(1);
    } else if (folder.size() >= 2 && folder[0] == '.' && IsSeparator(folder[1])) {
        folder.erase(0, 2);
    }
    return CollapseSeparators(WithTrailingSeparator(home) + folder);
}

bool IsInsideFolder(std::string_view folder, std::string_view path) {
    namespace fs = std::filesystem;
    // lexically_normal keeps a trailing separator as an empty last element, for example "a/b/"
    // gives "a", "b", "". The loop stops there, so "a/b/" and "a/b" accept the same paths.
    const fs::path base = fs::path(CollapseSeparators(folder)).lexically_normal();
    const fs::path target = fs::path(CollapseSeparators(path)).lexically_normal();
    auto b = base.begin();
    auto t = target.begin();
    for (; b != base.end() && !b->empty(); ++b, ++t) {
        // The target is checked for its end before it is dereferenced, so a target shorter than
        // the folder is refused rather than read past.
        if (t == target.end() || *b != *t)
            return false;
    }
    return true;
}

}  // namespace launcher::update
