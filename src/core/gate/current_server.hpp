#pragma once
// The server chosen last: what the game start hands to the game client.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace launcher::gate {

struct TCurrentServer {
    std::string CurServerName;  // the item's DisplayName
    std::string CurServerKey;   // the item's Key, still enciphered
    std::string CurServerIP;    // the dotted address connected to
    std::int32_t CurServerPort = 0;
};

// A server's Srvid read as a signed 32-bit decimal number (optional sign, digits, nothing
// else); nothing when it is not one.
std::optional<std::int32_t> ParseSrvid(std::string_view text);

}  // namespace launcher::gate
