#pragma once
// Proxy addresses as libcurl reads them: [scheme://][user[:password]@]host[:port][/]. The
// address comes from the player (the settings file) or the environment, so it is checked
// before anything is sent through it, and its password never reaches a log.

#include <optional>
#include <string>
#include <string_view>

namespace launcher::net {

// libcurl's port for a proxy address that names none.
inline constexpr int kDefaultProxyPort = 1080;

struct ProxyAddress {
    std::string scheme;    // http, https, socks5 or socks5h; http when the text names none
    std::string user;      // percent-decoded; empty when the text names none
    std::string password;  // percent-decoded
    std::string host;      // a name, an IPv4 address, or an IPv6 address without brackets
    int port = 0;          // 0 when the text names none
};

struct ProxyAddressRead {
    std::optional<ProxyAddress> address;
    std::string problem;  // why the text is no proxy address; empty when it is one
};

ProxyAddressRead ParseProxyAddress(std::string_view text);

// The text with any user name and password before the host replaced by "***".
std::string RedactUserInfo(std::string_view text);

}  // namespace launcher::net
