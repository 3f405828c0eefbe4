#include "platform/net/resolve.hpp"

#include <gtest/gtest.h>

namespace launcher::net {
namespace {

// Only names the machine answers itself: no test may ask a name server.
TEST(ResolveHostIpv4, DottedAddressesAndLocalNames) {
    const struct {
        const char* host;
        const char* address;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"localhost", "127.0.0.1"},
        {"", ""},
        {"::1", ""},  // IPv6 only: no IPv4 address
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveHostIpv4(c.host), c.address) << c.host;
}

TEST(IsDottedQuad, OnlyFourDecimalParts) {
    for (const char* host : {"127.0.0.1", "10.0.0.255"})
        EXPECT_TRUE(IsDottedQuad(host)) << host;
    for (const char* host : {"", "localhost", "1.2.3", "1.2.3.4.example", "256.1.1.1", "::1"})
        EXPECT_FALSE(IsDottedQuad(host)) << host;
}

}  // namespace
}  // namespace launcher::net
