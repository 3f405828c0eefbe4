/*
 * Reads the player's proxy setting into a route and decides, per request, which proxy address
 * applies. ReadProxySetting checks the stored text through ParseProxyAddress. DescribeRoute and
 * RedactUserInfo keep credentials out of trace lines. ProxyFor combines the route with no_proxy
 * and the scheme and all_proxy variables, read through an injectable lookup so a caller can pass
 * its own environment. NoProxyMatches splits the list and treats the host as IPv4, IPv6 or a name
 * before comparing it with each entry.
 */
#include "core/net/proxy_route.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "core/net/proxy_address.hpp"

namespace launcher::net {

namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && Blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && Blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool SameText(std::string_view a, std::string_view b) {
    // The sizes must match first, since std::equal with three iterators reads b for a's full
    // length; each byte pair is then compared after tolower.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::uint32_t> Ipv4(std::string_view text) {
    std::uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = part < 3 ? text.find('.') : text.size();
        if (dot == std::string_view::npos)
            return std::nullopt;
        const std::string_view digits = text.substr(0, dot);
        unsigned value = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
            value > 255)
            return std::nullopt;
        address = address << 8 | value;
        // For the last part, dot equals the text's size, so the text becomes empty.
        text.remove_prefix(part < 3 ? dot + 1 : dot);
    }
    return address;
}

// An entry of ADDRESS or ADDRESS/BITS against an IPv4 host.
bool Ipv4EntryMatches(std::string_view entry, std::uint32_t host) {
    const std::size_t slash = entry.find('/');
    const auto network = Ipv4(entry.substr(0, slash));
    unsigned bits = 32;
    if (slash != std::string_view::npos) {
        const std::string_view digits = entry.substr(slash + 1);
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), bits);
        if (error != std::errc() || end != digits.data() + digits.size() || bits > 32)
            return false;
    }
    if (!network)
        return false;
    const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
    return (*network & mask) == (host & mask);
}

// Example: the entry ".example.com" matches "example.com" and "a.example.com" but not
// "badexample.com", because the character before the suffix must be a dot.
bool NameEntryMatches(std::string_view entry, std::string_view host) {
    if (entry.ends_with('.'))
        entry.remove_suffix(1);
    if (entry.starts_with('.'))
        entry.remove_prefix(1);
    if (entry.empty() || entry.size() > host.size())
        return false;
    if (entry.size() == host.size())
        return SameText(entry, host);
    // The index is in range because the entry is strictly shorter than the host at this point.
    return host[host.size() - entry.size() - 1] == '.' &&
           SameText(entry, host.substr(host.size() - entry.size()));
}

bool EntryMatches(std::string_view entry, std::string_view host) {
    if (const auto address = Ipv4(host))
        return Ipv4EntryMatches(entry, *address);
    // Hosts come without a port, so a colon here means IPv6, which matches only an equal entry.
    if (host.find(':') != std::string_view::npos)
        return SameText(entry, host);
    return NameEntryMatches(entry, host);
}

// The first of `names` that is set.
std::optional<std::string> FirstSet(std::initializer_list<std::string> names,
                                    const EnvironmentLookup& environment) {
    // The list order is the priority order. A variable that is set but empty still counts as set
    // and is returned.
    for (const std::string& name : names) {
        if (auto value = environment(name.c_str()))
            return value;
    }
    return std::nullopt;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// An upper-case HTTP_PROXY is left alone: a CGI program's environment holds the request's
// "Proxy:" header under that name.
std::optional<std::string> EnvironmentProxy(std::string_view scheme,
                                            const EnvironmentLookup& environment) {
    // Example: the scheme "https" tries https_proxy, HTTPS_PROXY, all_proxy and ALL_PROXY in that
    // order.
    const std::string own = std::string(scheme) + "_proxy";
    if (scheme == "http")
        return FirstSet({own, "all_proxy", "ALL_PROXY"}, environment);
    return FirstSet({own, Upper(own), "all_proxy", "ALL_PROXY"}, environment);
}

}  // namespace

ProxySetting ReadProxySetting(std::string_view text) {
    // Text made only of blanks counts as empty and follows the environment.
    text = Trimmed(text);
    if (text.empty())
        return {};
    if (SameText(text, "direct"))
        return {{ProxyRoute::Kind::kDirect, {}}, {}};
    const ProxyAddressRead read = ParseProxyAddress(text);
    std::string problem = read.problem;
    // An address in the settings file must name its port; "h" without ":1080" is refused here even
    // though it parses.
    if (read.address && read.address->port == 0)
        problem = "it names no port";
    // The trimmed text is stored rather than the parsed address, so it is passed on exactly as
    // written, escapes included.
    if (problem.empty())
        return {{ProxyRoute::Kind::kAddress, std::string(text)}, {}};
    // The route is left at its default, kEnvironment, so a refused value falls back to the
    // environment.
    return {{},
            "the settings file's proxy \"" + RedactUserInfo(text) + "\" is ignored (" + problem +
                "): the environment's proxy variables hold"};
}

std::string DescribeRoute(const ProxyRoute& route) {
    switch (route.kind) {
        case ProxyRoute::Kind::kDirect:
            return "proxy: none, as the settings file says";
        case ProxyRoute::Kind::kAddress:
            return "proxy: " + RedactUserInfo(route.address) + ", as the settings file says";
        case ProxyRoute::Kind::kEnvironment:
            // The break lets kEnvironment fall through to the return below.
            break;
    }
    return "proxy: as the environment's proxy variables say";
}

std::optional<std::string> ProcessEnvironment(const char* name) {
    // The value is copied into a string at once, before any later environment change can affect
    // the pointer.
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool NoProxyMatches(std::string_view no_proxy, std::string_view host) {
    if (host.empty())
        return false;
    // "*" exempts everything only as the whole trimmed list; inside a longer list it is an
    // ordinary entry.
    if (Trimmed(no_proxy) == "*")
        return true;
    // A fully qualified "example.com." is compared as "example.com".
    if (host.ends_with('.'))
        host.remove_suffix(1);
    while (!no_proxy.empty()) {
        // Adjacent separators, as in ", ", give empty entries, and these are skipped.
        const std::size_t end = no_proxy.find_first_of(", \t");
        const std::string_view entry = no_proxy.substr(0, end);
        if (!entry.empty() && EntryMatches(entry, host))
            return true;
        no_proxy.remove_prefix(end == std::string_view::npos ? no_proxy.size() : end + 1);
    }
    return false;
}

std::optional<std::string> ProxyFor(const ProxyRoute& route, std::string_view scheme,
                                    std::string_view host, const EnvironmentLookup& environment) {
    // kDirect ignores the environment entirely, no_proxy included.
    if (route.kind == ProxyRoute::Kind::kDirect)
        return std::nullopt;
    // no_proxy is checked before the route's address, so a kAddress route still sends exempted
    // hosts direct.
    const auto no_proxy = FirstSet({"no_proxy", "NO_PROXY"}, environment);
    if (no_proxy && NoProxyMatches(*no_proxy, host))
        return std::nullopt;
    if (route.kind == ProxyRoute::Kind::kAddress)
        return route.address;
    auto proxy = EnvironmentProxy(scheme, environment);
    // Because FirstSet stops at the first variable that is set, an empty http_proxy means direct
    // even when all_proxy is set.
    if (proxy && proxy->empty())
        return std::nullopt;
    return proxy;
}

}  // namespace launcher::net
