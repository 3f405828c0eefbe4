#include "core/net/proxy_route.hpp"

#include <gtest/gtest.h>

#include <map>

#include "core/net/proxy_address.hpp"

namespace launcher::net {
namespace {

using Kind = ProxyRoute::Kind;

TEST(ProxySetting, AcceptsAddressesWithPortAndDirect) {
    const struct {
        const char* text;
        Kind kind;
    } cases[] = {
        {"", Kind::kEnvironment},
        {"  ", Kind::kEnvironment},
        {"direct", Kind::kDirect},
        {"DIRECT", Kind::kDirect},
        {"http://proxy.example:3128", Kind::kAddress},
        {"HTTPS://proxy.example:443/", Kind::kAddress},
        {"socks5h://10.0.0.1:1080", Kind::kAddress},
        {"socks5://[::1]:1080", Kind::kAddress},
        {"proxy.example:8080", Kind::kAddress},  // no scheme: HTTP, as curl reads it
        {"http://user:p%40ss@proxy.example:3128", Kind::kAddress},
    };
    for (const auto& c : cases) {
        const ProxySetting setting = ReadProxySetting(c.text);
        EXPECT_EQ(setting.route.kind, c.kind) << c.text;
        EXPECT_EQ(setting.problem, "") << c.text;
    }
    EXPECT_EQ(ReadProxySetting(" http://h:1 ").route.address, "http://h:1");
}

// A value that cannot be used leaves the environment in charge and says why; the password it
// carries appears nowhere.
TEST(ProxySetting, RefusesWhatIsNoProxyAddressWithoutShowingThePassword) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"none", "it names no port"},
        {"http://proxy.example", "it names no port"},
        {"ftp://user:secret@proxy.example:21", "its scheme is not http"},
        {"http://user:secret@:3128", "it names no host"},
        {"http://user:secret@proxy.example:0", "its port is not a number from 1 to 65535"},
        {"http://user:secret@proxy.example:70000", "its port is not a number"},
        {"http://user:secret@proxy.example:31x", "its port is not a number"},
        {"http://user:secret@proxy example:3128", "its host is not a name or an address"},
        {"http://user:secret@proxy.example:3128/path", "a proxy address has no path"},
        {"http://user:secr%et@proxy.example:3128", "broken %-escape"},
        {"http://user:secret@[::1:3128", "lacks the closing bracket"},
        {"http://user:secret@[::1]x:3128", "something follows its IPv6 address"},
        {"http://user:secret@[fe80::1%eth0]:3128", "its host is not an IPv6 address"},
    };
    for (const auto& c : cases) {
        const ProxySetting setting = ReadProxySetting(c.text);
        EXPECT_EQ(setting.route, ProxyRoute{}) << c.text;
        EXPECT_NE(setting.problem.find(c.why), std::string::npos) << setting.problem;
        EXPECT_EQ(setting.problem.find("secr"), std::string::npos) << setting.problem;
    }
}

TEST(ProxyAddress, SplitsUserInfoHostAndPort) {
    const ProxyAddressRead read = ParseProxyAddress("SOCKS5://us%3Aer:p@ss@[::1]:1080");
    ASSERT_TRUE(read.address) << read.problem;
    EXPECT_EQ(read.address->scheme, "socks5");
    EXPECT_EQ(read.address->user, "us:er");
    EXPECT_EQ(read.address->password, "p@ss");
    EXPECT_EQ(read.address->host, "::1");
    EXPECT_EQ(read.address->port, 1080);
    EXPECT_EQ(ParseProxyAddress("proxy.example").address->port, 0);
}

TEST(ProxyAddress, RedactionHidesEverythingBeforeTheHost) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"http://user:secret@proxy:3128", "http://***@proxy:3128"},
        {"user:p@ss@proxy:3128", "***@proxy:3128"},
        {"socks5h://:secret@proxy:1080", "socks5h://***@proxy:1080"},
        {"http://proxy:3128", "http://proxy:3128"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RedactUserInfo(c.text), c.shown) << c.text;
    EXPECT_EQ(DescribeRoute(ReadProxySetting("http://u:secret@proxy:3128").route),
              "proxy: http://***@proxy:3128, as the settings file says");
}

TEST(NoProxy, MatchesHostsAndTheirDomainsAsCurlDoes) {
    const struct {
        const char* list;
        const char* host;
        bool exempt;
    } cases[] = {
        {"*", "anything.example", true},
        {" * ", "anything.example", true},
        {"*.example", "www.example", false},  // "*" exempts all only on its own
        {"example.com", "example.com", true},
        {"example.com", "WWW.Example.COM", true},
        {"example.com", "notexample.com", false},
        {"example.com", "example.com.cn", false},
        {".example.com", "example.com", true},
        {".example.com", "a.b.example.com", true},
        {"example.com.", "www.example.com.", true},
        {"other.test, example.com", "www.example.com", true},
        {"other.test example.com", "www.example.com", true},
        {",,other.test,,", "other.test", true},
        {"", "example.com", false},
        {"example.com", "", false},
        {"localhost", "127.0.0.1", false},  // names are not resolved
        {"127.0.0.1", "127.0.0.1", true},
        {"0.0.1", "127.0.0.1", false},  // addresses are no domains
        {"127.0.0.0/8", "127.1.2.3", true},
        {"10.0.0.0/8", "127.1.2.3", false},
        {"192.168.1.0/24", "192.168.1.200", true},
        {"192.168.1.0/33", "192.168.1.200", false},
        {"::1", "::1", true},
        {"::1", "::2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoProxyMatches(c.list, c.host), c.exempt) << c.list << " / " << c.host;
}

TEST(ProxyFor, FollowsTheSettingThenTheEnvironmentAsCurlDoes) {
    using Environment = std::map<std::string, std::string>;
    const ProxyRoute environment;
    const ProxyRoute direct{Kind::kDirect, {}};
    const ProxyRoute setting{Kind::kAddress, "http://set:1"};
    const struct {
        Environment variables;
        ProxyRoute route;
        const char* scheme;
        const char* expected;  // null: direct
    } cases[] = {
        {{}, environment, "http", nullptr},
        {{{"http_proxy", "http://env:1"}}, environment, "http", "http://env:1"},
        {{{"HTTP_PROXY", "http://env:1"}}, environment, "http", nullptr},
        {{{"HTTPS_PROXY", "http://env:2"}}, environment, "https", "http://env:2"},
        {{{"https_proxy", "http://low:2"}, {"HTTPS_PROXY", "http://up:2"}},
         environment,
         "https",
         "http://low:2"},
        {{{"http_proxy", "http://env:1"}}, environment, "https", nullptr},
        {{{"ALL_PROXY", "socks5://all:3"}}, environment, "https", "socks5://all:3"},
        {{{"http_proxy", ""}, {"all_proxy", "http://all:3"}}, environment, "http", nullptr},
        {{{"http_proxy", "http://env:1"}, {"no_proxy", "target.test"}},
         environment,
         "http",
         nullptr},
        {{{"http_proxy", "http://env:1"}, {"NO_PROXY", "target.test"}},
         environment,
         "http",
         nullptr},
        {{{"http_proxy", "http://env:1"}, {"no_proxy", ""}, {"NO_PROXY", "target.test"}},
         environment,
         "http",
         "http://env:1"},
        {{}, setting, "https", "http://set:1"},
        {{{"http_proxy", "http://env:1"}}, setting, "http", "http://set:1"},
        {{{"no_proxy", "*"}}, setting, "http", nullptr},
        {{{"http_proxy", "http://env:1"}}, direct, "http", nullptr},
    };
    for (const auto& c : cases) {
        const auto lookup = [&c](const char* name) -> std::optional<std::string> {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? std::nullopt : std::optional(found->second);
        };
        const std::optional<std::string> proxy = ProxyFor(c.route, c.scheme, "target.test", lookup);
        EXPECT_EQ(proxy.value_or("direct"), c.expected ? c.expected : "direct")
            << c.scheme << " " << (c.variables.empty() ? "" : c.variables.begin()->first);
    }
}

}  // namespace
}  // namespace launcher::net
