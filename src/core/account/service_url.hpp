#pragma once
// Splitting an account service address into what the HTTP client connects to.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace launcher::account {

struct ServiceUrl {
    bool secure = false;  // https
    std::string host;
    std::uint16_t port = 80;
    std::string path;  // from the first '/' after the host, query included; "/" when absent

    bool operator==(const ServiceUrl&) const = default;
};

// Accepts "http://" or "https://" in any letter case (default port 80 or 443). An explicit
// ":port" after the host must be a decimal number from 1 to 65535; anything else gives 80, also
// for https. No value for another scheme or an empty host: nothing is to be sent.
std::optional<ServiceUrl> SplitServiceUrl(std::string_view url);

}  // namespace launcher::account
