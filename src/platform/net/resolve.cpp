/*
 * Turns a host name into one IPv4 address text through getaddrinfo, and tells IPv4 dotted literals
 * apart from names that need a look-up.
 */
#include "platform/net/resolve.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>

namespace launcher::net {

std::string ResolveHostIpv4(const std::string& host) {
    if (host.empty())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return {};
    // The unique_ptr frees the resolver's list on every return path below.
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, freeaddrinfo);
    const sockaddr_in* last = nullptr;
    // Each IPv4 entry overwrites the previous one, so the last one in the resolver's order is
    // kept.
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr)
            last = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    }
    char text[INET_ADDRSTRLEN] = {};
    // A list with no IPv4 entry, or a failed conversion to text, yields the empty string, the same
    // as a failed look-up.
    if (!last || !inet_ntop(AF_INET, &last->sin_addr, text, sizeof text))
        return {};
    return text;
}

bool IsDottedQuad(const std::string& host) {
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

}  // namespace launcher::net
