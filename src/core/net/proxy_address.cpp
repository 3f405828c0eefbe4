/*
 * Parses a proxy address text into a scheme, percent-decoded credentials, a host and a port,
 * returning either the address or a one-line reason for refusing it. It also hides credentials for
 * logging. ParseProxyAddress strips the scheme, one trailing slash and the user info in that
 * order. It then hands the rest to ReadHostAndPort, which fills the host and port of the same
 * ProxyAddress and reports a problem as text.
 */
#include "core/net/proxy_address.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "core/text/encoding.hpp"

namespace launcher::net {

namespace {

constexpr std::array<std::string_view, 4> kSchemes{"http", "https", "socks5", "socks5h"};

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Example: "a%40b" decodes to "a@b". "%4" and "%zz" return nothing, because two hex digits must
// follow each '%'.
std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // The bounds test makes sure both digit positions exist before either is read. A bad high
        // digit skips reading the low one.
        const int high = i + 2 < text.size() ? text::HexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? text::HexDigit(text[i + 2]) : -1;
        if (low < 0)
            return std::nullopt;
        // A decoded byte may be any value, including '@' or ':'. This is harmless because decoding
        // happens only after the text has been split.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// The host may hold only letters, digits, dots, hyphens and underscores; an empty host passes here
// and is refused later.
bool NameCharacters(std::string_view host) {
    return std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '.' || c == '-' || c == '_';
    });
}

bool Ipv6Characters(std::string_view host) {
    return std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isxdigit(c) != 0 || c == ':' || c == '.';
    });
}

// from_chars must consume every digit, so "80x", "+80" and "" fail, as do "0" and "70000" by
// range.
std::optional<int> PortNumber(std::string_view digits) {
    int port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

ProxyAddressRead Refused(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

// "host[:port]" or "[v6][:port]" into the address; a problem when it is neither.
std::string ReadHostAndPort(std::string_view text, ProxyAddress& address) {
    std::string_view port;
    bool has_port = false;
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return "its IPv6 address lacks the closing bracket";
        // Example: for "[::1]:8080", close is 4, the host is "::1" and the rest ":8080" gives the
        // port "8080".
        address.host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':'))
            return "something follows its IPv6 address";
        has_port = !rest.empty();
        // A bare trailing colon, as in "[::1]:", leaves an empty port that PortNumber refuses.
        port = has_port ? rest.substr(1) : rest;
        if (!Ipv6Characters(address.host))
            return "its host is not an IPv6 address";
    } else {
        // Unbracketed text splits at the first colon, so an IPv6 address must be bracketed. With
        // no colon, substr takes the whole text as the host.
        const std::size_t colon = text.find(':');
        address.host = text.substr(0, colon);
        has_port = colon != std::string_view::npos;
        port = has_port ? text.substr(colon + 1) : std::string_view();
        if (!NameCharacters(address.host))
            return "its host is not a name or an address";
    }
    // This is checked after the character tests because all_of is true for an empty host; "[]:80"
    // and ":80" end here.
    if (address.host.empty())
        return "it names no host";
    if (has_port) {
        const std::optional<int> number = PortNumber(port);
        if (!number)
            return "its port is not a number from 1 to 65535";
        address.port = *number;
    }
    // An empty problem tells the caller the host and port were read.
    return {};
}

}  // namespace

ProxyAddressRead ParseProxyAddress(std::string_view text) {
    ProxyAddress address;
    address.scheme = "http";
    if (const std::size_t end = text.find("://"); end != std::string_view::npos) {
        address.scheme = Lower(text.substr(0, end));
        if (std::find(kSchemes.begin(), kSchemes.end(), address.scheme) == kSchemes.end())
            return Refused("its scheme is not http, https, socks5 or socks5h");
        text.remove_prefix(end + 3);
    }
    // Only one trailing slash is removed, so "h:1//" still holds a '/' and is refused as a path.
    if (text.ends_with('/'))
        text.remove_suffix(1);
    if (text.find('/') != std::string_view::npos)
        return Refused("a proxy address has no path");
    // rfind takes the last '@', so "u:p@ss@h" gives the user "u" and the password "p@ss".
    if (const std::size_t at = text.rfind('@'); at != std::string_view::npos) {
        const std::string_view info = text.substr(0, at);
        const std::size_t colon = info.find(':');
        const auto user = PercentDecoded(info.substr(0, colon));
        const auto password = PercentDecoded(
            colon == std::string_view::npos ? std::string_view() : info.substr(colon + 1));
        if (!user || !password)
            return Refused("its user name or password has a broken %-escape");
        address.user = *user;
        address.password = *password;
        text.remove_prefix(at + 1);
    }
    if (std::string problem = ReadHostAndPort(text, address); !problem.empty())
        return Refused(std::move(problem));
    return {std::move(address), {}};
}

std::string RedactUserInfo(std::string_view text) {
    const std::size_t at = text.rfind('@');
    if (at == std::string_view::npos)
        return std::string(text);
    const std::size_t scheme_end = text.find("://");
    // The scheme_end < at test keeps a "://" that comes only after the '@' from being taken as the
    // scheme.
    const std::size_t start =
        scheme_end != std::string_view::npos && scheme_end < at ? scheme_end + 3 : 0;
    return std::string(text.substr(0, start)) + "***" + std::string(text.substr(at));
}

}  // namespace launcher::net
