/*
 * Parses a server's Srvid text into a 32-bit number.
 */
#include "core/gate/current_server.hpp"

#include <charconv>

namespace launcher::gate {

std::optional<std::int32_t> ParseSrvid(std::string_view text) {
    // from_chars takes no '+', so one is dropped unless '-' follows: "+42" gives 42, "+-5" gives
    // nothing.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

}  // namespace launcher::gate
