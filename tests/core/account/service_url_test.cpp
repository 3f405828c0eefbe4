/*
 * Tests SplitServiceUrl, which breaks a service address into a TLS flag, host, port and path, or
 * gives nullopt when it cannot send to the address.
 */
#include "core/account/service_url.hpp"

#include <gtest/gtest.h>

namespace launcher::account {
namespace {

TEST(SplitServiceUrl, SchemeHostPortAndPath) {
    struct Case {
        std::string_view url;
        ServiceUrl split;
    };
    // The scheme is matched without regard to case, while the host keeps its case. A missing port
    // gives 80 for http and 443 for https, and a missing path becomes "/". Only '/' ends the host,
    // so a '?' before it stays in the host, and a colon after the first '/' is path text. A port
    // that is not plain decimal in 1 to 65535 gives 80.
    const Case cases[] = {
        {"http://127.0.0.1:8370/user/reg", {false, "127.0.0.1", 8370, "/user/reg"}},
        {"HTTP://Example.com/user/reg?a=1&b=/x", {false, "Example.com", 80, "/user/reg?a=1&b=/x"}},
        {"hTTps://example.com/user/reg", {true, "example.com", 443, "/user/reg"}},
        {"https://example.com:8443", {true, "example.com", 8443, "/"}},
        {"http://example.com", {false, "example.com", 80, "/"}},
        {"http://example.com?q=1", {false, "example.com?q=1", 80, "/"}},
        // A port that is not a number gives 80, also for https.
        {"https://example.com:abc/user/reg", {true, "example.com", 80, "/user/reg"}},
        {"http://example.com:/p", {false, "example.com", 80, "/p"}},
        {"http://example.com:-1/p", {false, "example.com", 80, "/p"}},
        {"http://example.com:+8080/p", {false, "example.com", 80, "/p"}},
        {"http://example.com:65536/p", {false, "example.com", 80, "/p"}},
        {"http://example.com:0/p", {false, "example.com", 80, "/p"}},
        {"http://example.com:1:2/p", {false, "example.com", 80, "/p"}},
        {"http://example.com/a:99/p", {false, "example.com", 80, "/a:99/p"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitServiceUrl(c.url), c.split) << c.url;
    }
}

TEST(SplitServiceUrl, NothingToSend) {
    // Rejected: empty text, another scheme, no scheme, a single slash, an empty host with or
    // without a port, and leading whitespace.
    for (const std::string_view url :
         {"", "ftp://example.com/x", "example.com/user/reg", "http:/example.com", "http://",
          "https:///user/reg", "http://:8080/x", " http://example.com/"}) {
        EXPECT_EQ(SplitServiceUrl(url), std::nullopt) << url;
    }
}

}  // namespace
}  // namespace launcher::account
