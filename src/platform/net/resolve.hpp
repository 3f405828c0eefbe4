#pragma once
// Host name look-up for the gate link.

#include <string>

namespace launcher::net {

// The last IPv4 address the system resolver returns for `host`, in dotted form; empty when the
// look-up fails. Blocks for as long as the look-up takes.
std::string ResolveHostIpv4(const std::string& host);

// True when `host` is an IPv4 address in dotted form, which needs no name server.
bool IsDottedQuad(const std::string& host);

}  // namespace launcher::net
