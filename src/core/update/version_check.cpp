/*
 * Compares dotted version texts part by part as whole numbers, after SplitAtDots cuts them at each
 * dot and PartValue reads each part. CheckVersionNeedUpate walks only the parts of `remote` and
 * stops at the first one greater than its local partner, while IsOlderVersion walks the longer of
 * both lists and lets the first unequal pair decide.
 */
#include "core/update/version_check.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace launcher::update {

namespace {

std::vector<std::string_view> SplitAtDots(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t dot; (dot = text.find('.')) != std::string_view::npos;) {
        parts.push_back(text.substr(0, dot));
        text.remove_prefix(dot + 1);
    }
    // The text after the last dot is always pushed, so "" gives one empty part and "1." gives "1"
    // and "".
    parts.push_back(text);
    return parts;
}

// A part that is not a whole decimal number (or does not fit) counts as 0.
std::int64_t PartValue(std::string_view part) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The whole part must be consumed, so "3rc" gives 0, not 3; an empty or overflowing part also
    // gives 0.
    return error == std::errc() && end == part.data() + part.size() ? value : 0;
}

}  // namespace

bool CheckVersionNeedUpate(std::string_view local, std::string_view remote) {
    if (local.empty())
        return true;
    const auto local_parts = SplitAtDots(local);
    const auto remote_parts = SplitAtDots(remote);
    // Only the remote's parts are visited, so extra local parts never matter: local 1.2.3 against
    // remote 1.2 is false, while local 1.0 against remote 1.0.1 compares 0 with 1 at the third
    // part and is true.
    for (std::size_t i = 0; i < remote_parts.size(); ++i) {
        if (remote_parts[i].empty())
            continue;
        const std::int64_t l = i < local_parts.size() ? PartValue(local_parts[i]) : 0;
        if (l < PartValue(remote_parts[i]))
            return true;
    }
    return false;
}

bool IsOlderVersion(std::string_view remote, std::string_view local) {
    const auto remote_parts = SplitAtDots(remote);
    const auto local_parts = SplitAtDots(local);
    // Missing parts read as 0, so 1.2 and 1.2.0 are equal (false), while 1.2 against 1.10 compares
    // 2 with 10 and is true.
    for (std::size_t i = 0; i < std::max(remote_parts.size(), local_parts.size()); ++i) {
        const std::int64_t r = i < remote_parts.size() ? PartValue(remote_parts[i]) : 0;
        const std::int64_t l = i < local_parts.size() ? PartValue(local_parts[i]) : 0;
        if (r != l)
            return r < l;
    }
    return false;
}

}  // namespace launcher::update
