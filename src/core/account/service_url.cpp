/*
 * Splits an account service address into scheme, host, port and path. The scheme prefix is matched
 * without regard to case and removed, which also sets the default port. The rest is cut at the
 * first '/' into host and path, and a ':' in the host part then gives an explicit port.
 */
#include "core/account/service_url.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace launcher::account {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

constexpr std::uint16_t kFallbackPort = 80;

// from_chars must consume the whole text, so "8080x", "", "-1", "0" and "70000" all fall back to
// port 80, even after https.
std::uint16_t ParsePort(std::string_view text) {
    unsigned int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port == 0 || port > 65535) {
        return kFallbackPort;
    }
    return static_cast<std::uint16_t>(port);
}

}  // namespace

std::optional<ServiceUrl> SplitServiceUrl(std::string_view url) {
    ServiceUrl split;
    if (StartsWithIgnoringCase(url, "http://")) {
        url.remove_prefix(7);
    } else if (StartsWithIgnoringCase(url, "https://")) {
        url.remove_prefix(8);
        split.secure = true;
        split.port = 443;
    } else {
        return std::nullopt;
    }
    const std::size_t slash = url.find('/');
    std::string_view host = url.substr(0, slash);
    split.path = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
    if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        split.port = ParsePort(host.substr(colon + 1));
        host = host.substr(0, colon);
    }
    if (host.empty()) {
        return std::nullopt;
    }
    split.host = std::string(host);
    return split;
}

}  // namespace launcher::account
