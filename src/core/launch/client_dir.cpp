/*
 * Provides the launcher's directory and version helpers. A client-folder test is built from three
 * file-system checks, and a version comparison splits on dots and parses each part. A file listing
 * filters directory entries through a recursive, case-insensitive wildcard matcher.
 */
#include "core/launch/client_dir.hpp"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace launcher::launch {

namespace fs = std::filesystem;

namespace {

std::int64_t VersionPart(std::string_view part) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The whole part must parse: empty text, trailing characters such as "3a", or a value out of
    // range give -1.
    return error == std::errc() && end == part.data() + part.size() && !part.empty() ? value : -1;
}

std::vector<std::string_view> SplitParts(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t dot = text.find('.', start);
        // When no dot is found, npos - start still reaches the end, so "1.2." gives "1", "2" and
        // an empty part.
        parts.push_back(text.substr(start, dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern.empty())
        return name.empty();
    if (pattern.front() == '*') {
        // '*' tries every split, from matching nothing up to the whole rest of the name.
        for (std::size_t skip = 0; skip <= name.size(); ++skip) {
            if (WildcardMatch(pattern.substr(1), name.substr(skip)))
                return true;
        }
        return false;
    }
    if (name.empty())
        return false;
    if (pattern.front() != '?' && Lower(pattern.front()) != Lower(name.front()))
        return false;
    return WildcardMatch(pattern.substr(1), name.substr(1));
}

}  // namespace

bool IsGameClientDir(const fs::path& folder) {
    // The error_code overloads turn a failing check into false instead of an exception.
    std::error_code error;
    return fs::is_directory(folder / "mod_launcher", error) &&
           fs::is_directory(folder / "mod_tarn", error) &&
           fs::is_regular_file(folder / "libcocos2d.dll", error);
}

int CompareVersion(std::string_view a, std::string_view b) {
    const auto parts_a = SplitParts(a);
    const auto parts_b = SplitParts(b);
    if (parts_a.size() != parts_b.size())
        return -2;
    // Parts compare numerically: "1.10" against "1.9" returns 1 at the second part, since 10 > 9.
    for (std::size_t i = 0; i < parts_a.size(); ++i) {
        const std::int64_t x = VersionPart(parts_a[i]);
        const std::int64_t y = VersionPart(parts_b[i]);
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

std::vector<fs::path> ListFiles(const fs::path& folder, std::string_view pattern) {
    std::vector<fs::path> files;
    std::error_code error;
    // A folder that cannot be opened sets error in the constructor, so the loop never runs; any
    // later error ends the listing early.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && WildcardMatch(pattern, it->path().filename().string())) {
            files.push_back(it->path());
        }
    }
    return files;
}

}  // namespace launcher::launch
