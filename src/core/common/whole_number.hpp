#pragma once
// A whole number written in decimal, the whole text and nothing else, as the launcher's own
// record files hold them.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace launcher {

inline std::optional<std::int64_t> ParseWholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace launcher
