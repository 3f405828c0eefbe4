// Which way the HTTP client's requests go: through a proxy of the test's own or direct to the
// server, as the environment and the settings file's route say.
#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <string>

#include "platform/http/http.hpp"
#include "platform/http/http_post.hpp"
#include "support/forward_proxy.hpp"
#include "support/local_server.hpp"
#include "support/proxy_environment.hpp"
#include "support/refused_port.hpp"

namespace launcher::platform {
namespace {

using Kind = net::ProxyRoute::Kind;

class ProxyTest : public ::testing::Test {
  protected:
    ProxyTest() {
        routes_.Get("/doc", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("document", "text/plain");
        });
        routes_.Post("/reg", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("registered " + req.body, "text/plain");
        });
        target_ = std::make_unique<testing::LocalServer>(routes_);
    }

    // A document and a POST of the account service's client; both must arrive.
    void FetchBoth(const net::ProxyRoute& route, const std::string& label) {
        HttpOptions options;
        options.proxy = route;
        const HttpResult got = Http(options).Get(target_->Url("/doc"));
        EXPECT_TRUE(got.Ok()) << label << ": " << got.FailureText();
        EXPECT_EQ(got.body, "document") << label;
        PostOptions post;
        post.proxy = route;
        std::string reply;
        THttpEx::Post1(target_->Url("/reg"), "name=a", reply, false, false, post);
        EXPECT_EQ(reply, "registered name=a") << label;
    }

    httplib::Server routes_;
    std::unique_ptr<testing::LocalServer> target_;
    testing::ForwardProxy proxy_;
    testing::RefusedPort dead_proxy_;
};

TEST_F(ProxyTest, GoesThroughTheProxyTheEnvironmentOrTheSettingNames) {
    const std::string through = proxy_.Address();
    const std::string dead = "http://127.0.0.1:" + std::to_string(dead_proxy_.Port());
    const net::ProxyRoute environment;
    const net::ProxyRoute setting{Kind::kAddress, through};
    const net::ProxyRoute direct{Kind::kDirect, {}};
    const struct {
        const char* label;
        std::map<std::string, std::string> variables;
        net::ProxyRoute route;
        bool proxied;
    } cases[] = {
        {"no proxy anywhere", {}, environment, false},
        {"http_proxy", {{"http_proxy", through}}, environment, true},
        {"all_proxy", {{"all_proxy", through}}, environment, true},
        {"no_proxy names the target",
         {{"http_proxy", dead}, {"no_proxy", "127.0.0.1"}},
         environment,
         false},
        {"no_proxy names a network",
         {{"http_proxy", dead}, {"no_proxy", "x.test,127.0.0.0/8"}},
         environment,
         false},
        {"the setting without environment", {}, setting, true},
        {"the setting over http_proxy", {{"http_proxy", dead}}, setting, true},
        {"no_proxy holds for the setting", {{"no_proxy", "127.0.0.1"}}, setting, false},
        {"direct over http_proxy", {{"http_proxy", dead}, {"all_proxy", dead}}, direct, false},
    };
    for (const auto& c : cases) {
        const testing::ProxyEnvironment variables(c.variables);
        const std::size_t before = proxy_.Requests().size();
        FetchBoth(c.route, c.label);
        EXPECT_EQ(proxy_.Requests().size() - before, c.proxied ? 2u : 0u) << c.label;
    }
    EXPECT_EQ(proxy_.Requests().front(), target_->Url("/doc"));
}

// The proxy's user and password reach the proxy, and no failure text shows the password.
TEST_F(ProxyTest, CredentialsGoToTheProxyAndNeverIntoAFailure) {
    HttpOptions options;
    options.proxy = {Kind::kAddress,
                     "http://player:s%65cret@127.0.0.1:" + std::to_string(proxy_.Port())};
    ASSERT_TRUE(Http(options).Get(target_->Url("/doc")).Ok());
    EXPECT_EQ(proxy_.Authorizations().back(), "Basic cGxheWVyOnNlY3JldA==");  // player:secret

    options.proxy.address = "http://player:secret@127.0.0.1:" + std::to_string(dead_proxy_.Port());
    const HttpResult failed = Http(options).Get(target_->Url("/doc"));
    EXPECT_FALSE(failed.Ok());
    EXPECT_EQ(failed.FailureText().find("secret"), std::string::npos) << failed.FailureText();
    PostOptions post;
    post.proxy = options.proxy;
    std::string reply;
    try {
        THttpEx::Post1(target_->Url("/reg"), "x", reply, false, false, post);
        ADD_FAILURE() << "a refused proxy fails the request";
    } catch (const PostError& error) {
        EXPECT_STREQ(error.what(), "Err:7");
    }
}

}  // namespace
}  // namespace launcher::platform
