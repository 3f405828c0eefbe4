/*
 * Tests THttpEx::Post1 against an httplib server running inside the test process on 127.0.0.1.
 * Serving binds a free port and runs the server on its own thread until destroyed. HttpPostTest
 * registers one route per behaviour, and the echo route records what each POST brought under a
 * mutex. Tests compare what Post1 sent with what it appended to the caller's reply. Refused
 * addresses send nothing, failures throw PostError carrying the transfer code, and TLS cases use a
 * test certificate.
 */
#include "platform/http/http_post.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <mutex>
#include <thread>

#include "support/refused_port.hpp"

namespace launcher::platform {
namespace {

// Serves `server` on a free port of 127.0.0.1 for the lifetime of this object.
class Serving {
  public:
    // bind_to_any_port returns the port it chose, or a non-positive value on failure. In that case
    // no thread starts, and callers must check Port().
    explicit Serving(httplib::Server& server)
        : server_(server), port_(server.bind_to_any_port("127.0.0.1")) {
        if (port_ <= 0)
            return;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // This waits until the server thread is accepting, so a request sent right after
        // construction does not race the listen.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Serving() {
        // stop() makes listen_after_bind return, which lets the join below finish.
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }
    int Port() const { return port_; }

  private:
    httplib::Server& server_;
    int port_;
    std::thread thread_;
};

struct Received {
    // This counts every POST to /echo, while the other fields hold only the latest one.
    int requests = 0;
    std::string target, content_type, token, body;
    bool has_token = false;
};

// A local server that records what each POST brought and answers in the ways Post1 must take.
class HttpPostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on the server's threads, so the lock guards received_ against
            // LastReceived on the test thread.
            std::lock_guard lock(mutex_);
            ++received_.requests;
            received_.target = req.target;
            received_.content_type = req.get_header_value("Content-Type");
            received_.has_token = req.has_header("X-Token");
            received_.token = req.get_header_value("X-Token");
            received_.body = req.body;
            res.set_content("{\"msg\":\"回复\"}", "application/json");
        });
        server_.Post("/sized", [](const httplib::Request& req, httplib::Response& res) {
            // The reply is as many bytes as the number in the body, so a body of "1001" gives 1001
            // 'x' characters, for testing the reply size limit.
            res.set_content(std::string(std::stoul(req.body), 'x'), "text/plain");
        });
        server_.Post("/moved", [](const httplib::Request&, httplib::Response& res) {
            // The redirect carries its own body, which shows Post1 keeps this first body instead
            // of going on to /echo.
            res.set_redirect("/echo");
            res.set_content("moved", "text/plain");
        });
        server_.Post("/failing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("{\"msg\":\"服务器错误\"}", "application/json");
        });
        server_.Post("/slow", [](const httplib::Request&, httplib::Response& res) {
            // 800 ms is longer than the 300 ms time-out used in the failure test, so that request
            // times out.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            res.set_content("late", "text/plain");
        });
        serving_ = std::make_unique<Serving>(server_);
        port_ = serving_->Port();
        ASSERT_GT(port_, 0);
    }
    void TearDown() override { serving_.reset(); }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    Received LastReceived() {
        std::lock_guard lock(mutex_);
        return received_;
    }

    httplib::Server server_;
    std::unique_ptr<Serving> serving_;
    int port_ = 0;
    std::mutex mutex_;
    Received received_;
};

TEST_F(HttpPostTest, SendsContentTypeTokenAndBodyAndAppendsTheReply) {
    // The body already mixes percent escapes with raw '&', '=' and non-ASCII text. It must arrive
    // byte for byte, so Post1 must not re-encode it.
    const std::string body = "question=%E9%97%AE&password=a%26b&raw=问 & =";
    const struct {
        bool json, token;
        const char* content_type;
    } cases[] = {
        {false, false, "application/x-www-form-urlencoded"},
        {true, false, "application/json"},
        {false, true, "application/x-www-form-urlencoded"},
        {true, true, "application/json"},
    };
    // json selects the content type, and token decides whether X-Token is sent at all. The four
    // cases cover every combination of the two.
    PostOptions options;
    options.token = "tok-42";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.content_type) + (c.token ? " with token" : ""));
        // Post1 appends to reply, so the "kept:" prefix must still be there afterwards.
        std::string reply = "kept:";
        THttpEx::Post1(Url("/echo?from=launcher"), body, reply, c.json, c.token, options);
        EXPECT_EQ(reply, "kept:{\"msg\":\"回复\"}");
        const Received received = LastReceived();
        EXPECT_EQ(received.target, "/echo?from=launcher");
        EXPECT_EQ(received.content_type, c.content_type);
        EXPECT_EQ(received.has_token, c.token);
        EXPECT_EQ(received.token, c.token ? "tok-42" : "");
        EXPECT_EQ(received.body, body);
    }
    // A token containing CR LF cannot be sent as a single header value. Post1 must throw
    // PostError, and the count staying at the loop's 4 shows nothing reached the server.
    options.token = "t\r\nX-Admin: 1";
    std::string reply;
    EXPECT_THROW(THttpEx::Post1(Url("/echo"), body, reply, false, true, options), PostError);
    EXPECT_EQ(LastReceived().requests, 4);
}

TEST_F(HttpPostTest, AddressesThatAreRefusedSendNothing) {
    const std::string port = std::to_string(port_);
    // The refused forms are a non-http scheme, no scheme, user info before the host, an empty
    // host, and an empty string. None of them may throw or write anything to reply.
    for (const std::string& url :
         {"ftp://127.0.0.1:" + port + "/echo", "127.0.0.1:" + port + "/echo",
          "http://user@127.0.0.1:" + port + "/echo", "http://:" + port + "/echo", std::string()}) {
        SCOPED_TRACE(url);
        std::string reply;
        EXPECT_NO_THROW(THttpEx::Post1(url, "a=1", reply, false, false));
        EXPECT_EQ(reply, "");
    }
    EXPECT_EQ(LastReceived().requests, 0);
}

TEST_F(HttpPostTest, SchemeInAnyCaseAndTheExplicitPortReachTheServer) {
    std::string reply;
    THttpEx::Post1("HtTp://127.0.0.1:" + std::to_string(port_) + "/echo", "a=1", reply, false,
                   false);
    EXPECT_EQ(LastReceived().requests, 1);
    EXPECT_EQ(reply, "{\"msg\":\"回复\"}");
}

TEST_F(HttpPostTest, TheFirstResponseBodyIsTheReplyWhateverItsStatus) {
    for (const auto& [path, expected] :
         {std::pair{"/moved", "moved"}, std::pair{"/failing", "{\"msg\":\"服务器错误\"}"}}) {
        std::string reply;
        THttpEx::Post1(Url(path), "a=1", reply, false, false);
        EXPECT_EQ(reply, expected) << path;
    }
    EXPECT_EQ(LastReceived().requests, 0);  // the redirect was not followed
}

// what() is the libcurl code: 7 could not connect, 23 the reply was refused for its size,
// 28 time-out.
TEST_F(HttpPostTest, FailuresThrowErrWithTheTransferCode) {
    testing::RefusedPort refusing;
    PostOptions small;
    // 1000 bytes is the largest reply accepted. /sized with "1001" fails with code 23, and with
    // "1000" it succeeds at the end of this test.
    small.max_reply_bytes = 1000;
    small.timeout = std::chrono::milliseconds(300);
    const struct {
        std::string url, body, what;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(refusing.Port()) + "/echo", "a=1", "Err:7"},
        {Url("/sized"), "1001", "Err:23"},
        {Url("/slow"), "a=1", "Err:28"},
    };
    for (const auto& c : cases) {
        std::string reply = "kept";
        try {
            THttpEx::Post1(c.url, c.body, reply, false, false, small);
            ADD_FAILURE() << c.url << " did not throw";
        } catch (const PostError& error) {
            EXPECT_STREQ(error.what(), c.what.c_str()) << c.url;
        }
        // A failed call leaves reply exactly as it was.
        EXPECT_EQ(reply, "kept") << c.url;
    }
    std::string reply;
    THttpEx::Post1(Url("/sized"), "1000", reply, false, false, small);
    EXPECT_EQ(reply.size(), 1000u);
}

// The test certificate names 127.0.0.1 and is signed by nobody the system trusts.
TEST(HttpPostTls, CertificatesAreVerifiedAgainstTheSystemAndTheOperatorsCa) {
    const std::string data = LAUNCHER_TEST_DATA;
    const std::string certificate = data + "/localhost_cert.pem";
    // The server uses the test certificate and its key, so the client sees a certificate whose
    // issuer is unknown to the system store.
    httplib::SSLServer server(certificate.c_str(), (data + "/localhost_key.pem").c_str());
    server.Post("/user/reg", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    const Serving serving(server);
    ASSERT_GT(serving.Port(), 0);
    const std::string url = "https://127.0.0.1:" + std::to_string(serving.Port()) + "/user/reg";

    std::string reply;
    try {
        THttpEx::Post1(url, "a=1", reply, false, false);
        ADD_FAILURE() << "an unknown authority was accepted";
    } catch (const PostError& error) {
        EXPECT_STREQ(error.what(), "Err:60");  // the peer's certificate failed verification
    }
    PostOptions options;
    // Naming the test certificate as ca_file makes the same server trusted. The failure above
    // shows the system store alone does not trust it.
    options.ca_file = certificate;
    THttpEx::Post1(url, "a=1", reply, false, false, options);
    EXPECT_EQ(reply, "ok");
}

}  // namespace
}  // namespace launcher::platform
