#include "platform/http/http.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "support/refused_port.hpp"

namespace launcher::platform {
namespace {

namespace fs = std::filesystem;

// The payload is 5000 bytes cycling through a to z, so a wrong resume offset shows up as a content
// mismatch.
std::string Payload() {
    std::string data;
    for (int i = 0; i < 5000; ++i)
        data += static_cast<char>('a' + i % 26);
    return data;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void Put(const fs::path& path, std::string_view data) {
    // The temporary stream writes and closes at the end of the statement, so the file is complete
    // before the next line reads it.
    std::ofstream(path, std::ios::binary) << data;
}

// A local server on 127.0.0.1 and a free port, with one route per behaviour under test.
class HttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server_.Get("/doc", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            user_agent_ = req.get_header_value("User-Agent");
            cache_control_ = req.get_header_value("Cache-Control");
            res.set_content("目录 document", "application/json; charset=utf-8");
        });
        server_.Get("/who", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // remote_port is the client's source port, which differs per connection, so the size
            // of the set counts connections.
            client_ports_.insert(req.remote_port);
            res.set_content("who", "text/plain");
        });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        server_.Get("/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Payload(), "application/octet-stream");
        });
        // Answers every request with the whole file and status 200, Range or not.
        server_.Get("/no-range", [](const httplib::Request&, httplib::Response& res) {
            res.status = 200;
            // Chunked content sends no Content-Length, and the provider ignores the offset, so a
            // request with a Range still gets all 5000 bytes with status 200.
            res.set_chunked_content_provider("application/octet-stream",
                                             [](std::size_t, httplib::DataSink& sink) {
                                                 const std::string data = Payload();
                                                 sink.write(data.data(), data.size());
                                                 sink.done();
                                                 return true;
                                             });
        });
        server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/file");
            // The redirect's own 3000-byte body must be neither written nor counted by a download.
            res.set_content(std::string(3000, 'r'), "text/plain");
        });
        server_.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            // This writes 10 bytes every 10 ms for as long as the sink accepts them, so only
            // cancelling the transfer ends it.
            res.set_chunked_content_provider(
                "application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    return sink.write("0123456789", 10);
                });
        });
        // Binding to port 0 picks a free port, and a non-positive result means binding failed.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The port and the test name make each test's folder unique.
        folder_ = fs::temp_directory_path() /
                  ("http_test_" + std::to_string(port_) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override {
        server_.stop();
        if (thread_.joinable())
            thread_.join();
        fs::remove_all(folder_);
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    fs::path folder_;
    std::mutex mutex_;
    std::string user_agent_, cache_control_;
    std::set<int> client_ports_;  // one per connection that asked for /who
};

TEST_F(HttpTest, GetReturnsBodyWithBrowserAgentAndNoCache) {
    const HttpResult result = Http().Get(Url("/doc"));
    EXPECT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "目录 document");
    EXPECT_EQ(result.Header("content-type"), "application/json; charset=utf-8");
    std::lock_guard lock(mutex_);
    EXPECT_EQ(user_agent_, kLauncherUserAgent);
    EXPECT_EQ(cache_control_, "no-cache");
}

// Takes one connection on 127.0.0.1, reads the request and closes it without an answer. Closing
// with the request unread would reset the connection instead, now and then, before curl has
// seen the end of the reply.
class ClosingServer {
  public:
    ClosingServer() {
        port_.ListenSilently();
        closer_ = std::thread([this] {
            // This takes exactly one connection, and the destructor joins the thread. Each
            // ClosingServer must therefore be connected to once, or destruction blocks.
            const int connection = ::accept(port_.Descriptor(), nullptr, nullptr);
            std::string request;
            char buffer[1024];
            ssize_t got;
            // Reading stops at the blank line that ends the headers, or when the peer stops
            // sending.
            while (request.find("\r\n\r\n") == std::string::npos &&
                   (got = ::recv(connection, buffer, sizeof buffer, 0)) > 0)
                request.append(buffer, static_cast<std::size_t>(got));
            ::close(connection);
        });
    }
    ~ClosingServer() { closer_.join(); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_.Port()) + "/"; }

  private:
    testing::RefusedPort port_;
    std::thread closer_;
};

// Each failure says what went wrong with the transfer, never the size limit it did not reach.
TEST_F(HttpTest, FailuresComeBackAsValuesWithTheirOwnCause) {
    const testing::RefusedPort refused_port;
    const std::string refused = "http://127.0.0.1:" + std::to_string(refused_port.Port()) + "/";
    const ClosingServer closing;

    HttpOptions quick;
    quick.document_timeout = std::chrono::milliseconds(300);
    HttpOptions small;
    small.max_document_bytes = 4;  // "目录 document" is longer
    const struct {
        const char* what;
        HttpResult result;
        int status;
        std::string cause;  // empty: no transfer error
    } cases[] = {
        {"not found", Http().Get(Url("/missing")), 404, ""},
        {"refused", Http().Get(refused), 0, "onnect"},
        {"closed", Http().Get(closing.Url()), 0, "Empty reply"},
        {"time-out", Http(quick).Get(Url("/slow")), 0, "timed out"},
        {"other scheme", Http().Get("file:///etc/hostname"), 0, "file"},
        {"head not found", Http().Head(Url("/missing")), 404, ""},
        {"too long", Http(small).Get(Url("/doc")), 200, "larger than 4 bytes"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.result.Ok()) << c.what;
        EXPECT_EQ(c.result.status, c.status) << c.what;
        EXPECT_FALSE(c.result.cancelled) << c.what;
        if (c.cause.empty()) {
            EXPECT_EQ(c.result.error, "") << c.what;
            continue;
        }
        EXPECT_NE(c.result.error.find(c.cause), std::string::npos)
            << c.what << ": " << c.result.error;
        // Only the size-limit case may mention "larger"; every other failure must report its own
        // cause.
        if (c.cause.find("larger") == std::string::npos) {
            EXPECT_EQ(c.result.error.find("larger"), std::string::npos)
                << c.what << ": " << c.result.error;
        }
    }
}

TEST_F(HttpTest, HeadReportsTheSizeWithoutABody) {
    const HttpResult result = Http().Head(Url("/file"));
    EXPECT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.Header("Content-Length"), std::to_string(Payload().size()));
    // ContentLength comes from the HEAD reply's header, 5000 for /file, even though no body
    // arrived.
    EXPECT_EQ(result.ContentLength(), static_cast<std::int64_t>(Payload().size()));
    EXPECT_TRUE(result.body.empty());
}

// A checker's thousands of small requests must not open a connection each.
TEST_F(HttpTest, RequestsSharingAPoolShareOneConnection) {
    // This clears the recorded ports, sends a HEAD, a GET and a range GET, and returns how many
    // client ports the server saw.
    const auto connections = [this](const Http& http) {
        {
            std::lock_guard lock(mutex_);
            client_ports_.clear();
        }
        EXPECT_TRUE(http.Head(Url("/who")).Ok());
        EXPECT_TRUE(http.Get(Url("/who")).Ok());
        EXPECT_TRUE(http.GetRange(Url("/who"), 1, 2, [](const char*, std::size_t) {
                            return true;
                        }).Ok());
        std::lock_guard lock(mutex_);
        return client_ports_.size();
    };
    HttpOptions pooled;
    pooled.connections = std::make_shared<ConnectionPool>();
    // With a pool the three requests reuse one connection; without one, each request opens its
    // own, giving 3.
    EXPECT_EQ(connections(Http(pooled)), 1u);
    EXPECT_EQ(connections(Http()), 3u);
}

TEST_F(HttpTest, DownloadResumesWithARangeAndCountsTheWholeFile) {
    const fs::path target = folder_ / "file.bin";
    // With 1200 bytes already on disk, the download asks for the rest and gets 206. Progress
    // counts toward the whole file, so the first report is above 1200 and the last is 5000 of
    // 5000.
    Put(target, Payload().substr(0, 1200));
    std::vector<TransferProgress> seen;
    DownloadOptions options;
    options.resume = true;
    options.on_progress = [&seen](const TransferProgress& p) { seen.push_back(p); };

    const HttpResult result = Http().Download(Url("/file"), target, options);
    EXPECT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.status, 206);
    EXPECT_EQ(result.resumed_from, 1200);
    EXPECT_EQ(ReadAll(target), Payload());
    ASSERT_FALSE(seen.empty());
    EXPECT_GT(seen.front().done, 1200);
    EXPECT_EQ(seen.back().done, 5000);
    EXPECT_EQ(seen.back().total, 5000);
}

TEST_F(HttpTest, DownloadStartsOverWhenTheServerIgnoresTheRange) {
    const fs::path target = folder_ / "file.bin";
    // This prefix must be dropped when the server answers 200 instead of 206, since the reply then
    // starts from byte 0.
    Put(target, "stale bytes that must not stay in front");
    DownloadOptions options;
    options.resume = true;
    TransferProgress last;
    options.on_progress = [&last](const TransferProgress& p) { last = p; };

    const HttpResult result = Http().Download(Url("/no-range"), target, options);
    EXPECT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.resumed_from, 0);
    EXPECT_EQ(ReadAll(target), Payload());
    EXPECT_EQ(last.done, 5000);
}

TEST_F(HttpTest, DownloadCountsOnlyTheFinalBodyOfARedirect) {
    const fs::path target = folder_ / "file.bin";
    std::int64_t most = 0;
    DownloadOptions options;
    // Only the largest progress value is kept. Adding the redirect's 3000 bytes to the 5000 of the
    // file would push it above 5000.
    options.on_progress = [&most](const TransferProgress& p) { most = std::max(most, p.done); };
    const HttpResult result = Http().Download(Url("/moved"), target, options);
    EXPECT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(ReadAll(target), Payload());
    EXPECT_EQ(most, 5000);
}

TEST_F(HttpTest, ErrorAnswerLeavesThePartialFileAlone) {
    const fs::path target = folder_ / "file.bin";
    Put(target, "partial");
    DownloadOptions options;
    options.resume = true;
    // With resume set, a 404 must neither truncate nor append to the existing file.
    const HttpResult result = Http().Download(Url("/missing"), target, options);
    EXPECT_EQ(result.status, 404);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(ReadAll(target), "partial");
}

TEST_F(HttpTest, CancelFlagEndsATransferFromTheProgressCallback) {
    std::atomic<bool> cancel{false};
    HttpOptions http_options;
    http_options.cancel = &cancel;
    DownloadOptions options;
    // The flag is set once 100 bytes have arrived. The endless route never finishes by itself, and
    // the five-second bound shows the cancel took effect promptly.
    options.on_progress = [&cancel](const TransferProgress& p) {
        if (p.done >= 100)
            cancel = true;
    };
    const auto started = std::chrono::steady_clock::now();
    const HttpResult result =
        Http(http_options).Download(Url("/endless"), folder_ / "endless.bin", options);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.Ok());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(HttpTest, CancelFlagSetFromAnotherThreadEndsADocument) {
    std::atomic<bool> cancel{false};
    HttpOptions options;
    options.cancel = &cancel;
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    // /slow waits 1500 ms, and the flag set after 200 ms must end the request early with the error
    // text "cancelled".
    const HttpResult result = Http(options).Get(Url("/slow"));
    canceller.join();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.error, "cancelled");
}

TEST_F(HttpTest, WorkerThreadsTransferAtTheSameTime) {
    // One const Http is shared by four threads alternating Get and Download, so its calls must
    // work when made concurrently.
    const Http http;
    std::vector<HttpResult> results(4);
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < results.size(); ++i) {
        workers.emplace_back([&, i] {
            results[i] = i % 2 == 0 ? http.Get(Url("/file"))
                                    : http.Download(Url("/file"), folder_ / std::to_string(i));
        });
    }
    for (auto& worker : workers)
        worker.join();
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_TRUE(results[i].Ok()) << i << ": " << results[i].error;
        EXPECT_EQ(i % 2 == 0 ? results[i].body : ReadAll(folder_ / std::to_string(i)), Payload());
    }
}

}  // namespace
}  // namespace launcher::platform
