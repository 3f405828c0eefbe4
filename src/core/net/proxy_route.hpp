#pragma once
// Which proxy, if any, a request goes through: the rule libcurl follows (http_proxy,
// https_proxy, all_proxy and no_proxy in the environment), with the player's choice in the
// settings file above it. The launcher's transfers and its news page all follow it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace launcher::net {

struct ProxyRoute {
    enum class Kind {
        kEnvironment,  // as the environment's variables say
        kDirect,       // no proxy, whatever the environment names
        kAddress,      // `address` for every request; hosts that no_proxy names still go direct
    };
    Kind kind = Kind::kEnvironment;
    std::string address;  // kAddress only

    bool operator==(const ProxyRoute&) const = default;
};

struct ProxySetting {
    ProxyRoute route;
    std::string problem;  // why the stored value was ignored, with no password in it
};

// The settings file's value: empty follows the environment, "direct" uses no proxy, and a
// proxy address with its port is used for everything. Any other value is ignored (the
// environment is followed) and `problem` says why.
ProxySetting ReadProxySetting(std::string_view text);

// One line for the trace naming the route, with no password in it.
std::string DescribeRoute(const ProxyRoute& route);

// A variable of the environment; nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> ProcessEnvironment(const char* name);

// Whether the no_proxy list exempts `host` (without port or brackets). "*" alone exempts every
// host; otherwise each entry (separated by commas or blanks) exempts that host and every host
// in its domain, without regard to case, a leading or trailing dot aside. An IPv4 host matches
// an equal entry or a network written as ADDRESS/BITS; an IPv6 host an equal entry.
bool NoProxyMatches(std::string_view no_proxy, std::string_view host);

// The proxy address a request for `scheme`://`host` goes through (the scheme in lower case),
// or nothing when it goes direct. As curl decides: no_proxy (else NO_PROXY) first; then the route's
// address; else the scheme's own variable (for http only the lower-case http_proxy, for others the
// lower-case then the upper-case one), then all_proxy, ALL_PROXY. The first variable that is set
// decides, and an empty one names no proxy.
std::optional<std::string> ProxyFor(const ProxyRoute& route, std::string_view scheme,
                                    std::string_view host,
                                    const EnvironmentLookup& environment = ProcessEnvironment);

}  // namespace launcher::net
