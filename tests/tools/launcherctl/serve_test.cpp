// Runs the real `launcherctl serve --http` on a free port of 127.0.0.1 and talks to it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/serve_process.hpp"

namespace {

namespace fs = std::filesystem;

using launcher::testing::ServeProcess;

class ServeHttp : public ::testing::Test {
  protected:
    // The folder name combines the process id and the test name, so tests running at the same time
    // in separate processes never share files.
    void SetUp() override {
        // ctest runs each test in its own process, possibly at the same time.
        folder_ = fs::path(testing::TempDir()) /
                  ("serve_" + std::to_string(::getpid()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        root_ = folder_ / "root";
        fs::create_directories(root_ / "list");
        // srv.json holds 16 bytes, which the range cases below are measured against.
        std::ofstream(root_ / "list" / "srv.json", std::ios::binary) << "0123456789abcdef";
        std::ofstream(folder_ / "secret.txt") << "secret";
        // The symlink sits inside the root but points at secret.txt outside it. It must be refused
        // even though the path itself stays under the root.
        fs::create_symlink(folder_ / "secret.txt", root_ / "list" / "outside.txt");
    }
    // The whole folder is removed, including the root and the secret outside it.
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    fs::path root_;
};

TEST_F(ServeHttp, ServesFilesUnderTheRootAndLogsEachRequest) {
    ServeProcess serve(LAUNCHERCTL, {"serve", "--http", "127.0.0.1:0", "--root", root_.string()});
    const std::string first = serve.ReadLine();
    const std::string prefix = "listening on http://127.0.0.1:";
    // The first line announces the address. std::stoi reads the port digits and stops at the end
    // of the number.
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    const int port = std::stoi(first.substr(prefix.size()));
    ASSERT_GT(port, 0);

    httplib::Client client("127.0.0.1", port);
    const struct {
        const char* method;
        std::string path;
        std::string range;
        int status;
        std::string body;
    } cases[] = {
        {"GET", "/list/srv.json", "", 200, "0123456789abcdef"},
        {"HEAD", "/list/srv.json", "", 200, ""},
        {"GET", "/list/srv.json", "bytes=10-", 206, "abcdef"},
        {"GET", "/list/srv.json", "bytes=4-100", 206, "456789abcdef"},
        {"GET", "/list/srv.json", "bytes=16-", 416, ""},
        {"GET", "/list/missing.json", "", 404, ""},
        {"GET", "/list", "", 404, ""},
        {"GET", "/../secret.txt", "", 403, ""},
        {"GET", "/list/%2e%2e/%2e%2e/secret.txt", "", 403, ""},
        {"GET", "/list/outside.txt", "", 403, ""},
    };
    for (const auto& c : cases) {
        httplib::Headers headers;
        if (!c.range.empty())
            headers.emplace("Range", c.range);
        const auto result = std::string(c.method) == "HEAD" ? client.Head(c.path.c_str(), headers)
                                                            : client.Get(c.path.c_str(), headers);
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, c.status) << c.path << ' ' << c.range;
        // Bodies are compared only for success statuses; the content of error pages is left open.
        if (c.status < 400) {
            EXPECT_EQ(result->body, c.body) << c.path << ' ' << c.range;
        }
        // Each request is logged as one line, with the method first and the status after a space.
        const std::string logged = serve.ReadLine();
        EXPECT_EQ(logged.rfind(std::string(c.method) + ' ', 0), 0u) << logged;
        EXPECT_NE(logged.find(' ' + std::to_string(c.status)), std::string::npos) << logged;
    }
    // HEAD still reports the full length of 16 bytes. Its log line is matched exactly in the form
    // "METHOD PATH STATUS".
    const auto head = client.Head("/list/srv.json");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->get_header_value("Content-Length"), "16");
    EXPECT_EQ(serve.ReadLine(), "HEAD /list/srv.json 200");

    EXPECT_EQ(serve.Stop(SIGTERM), 0);
}

TEST_F(ServeHttp, CutAfterClosesOnlyTheFirstConnectionToEachFile) {
    std::ofstream(root_ / "big.bin", std::ios::binary) << std::string(300000, 'x');
    // With --cut-after 1000, the first fetch of big.bin must stop after 1000 of its 300000 bytes.
    ServeProcess serve(LAUNCHERCTL, {"serve", "--http", "127.0.0.1:0", "--root", root_.string(),
                                     "--cut-after", "1000"});
    const int port = launcher::testing::ListeningPort(serve);
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    std::string body;
    // The content receiver keeps the bytes that did arrive, so the size at the cut can be checked
    // even though the request fails.
    const auto first = client.Get("/big.bin", [&](const char* data, std::size_t size) {
        body.append(data, size);
        return true;
    });
    EXPECT_FALSE(first);  // the connection closed before the announced length
    EXPECT_EQ(body.size(), 1000u);
    // A second fetch of the same file must be sent whole.
    const auto second = client.Get("/big.bin");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body.size(), 300000u);
    // This is the first fetch of srv.json, but its 14-byte range is shorter than the cut, so
    // nothing is closed.
    const auto other = client.Get("/list/srv.json", {{"Range", "bytes=2-"}});
    ASSERT_TRUE(other);  // shorter than the cut: sent whole
    EXPECT_EQ(other->body, "23456789abcdef");
}

TEST_F(ServeHttp, ThrottleLimitsTheRate) {
    std::ofstream(root_ / "paced.bin", std::ios::binary) << std::string(40000, 'x');
    // At 100000 bytes a second, the 40000-byte file takes about 400 ms. The floor of 350 ms leaves
    // room for timer slack.
    ServeProcess serve(LAUNCHERCTL, {"serve", "--http", "127.0.0.1:0", "--root", root_.string(),
                                     "--throttle", "100000"});
    const int port = launcher::testing::ListeningPort(serve);
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    const auto start = std::chrono::steady_clock::now();
    const auto result = client.Get("/paced.bin");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body.size(), 40000u);
    EXPECT_GE(elapsed, std::chrono::milliseconds(350));
}

TEST_F(ServeHttp, StopsWithZeroOnInterrupt) {
    ServeProcess serve(LAUNCHERCTL, {"serve", "--http", "127.0.0.1:0", "--root", root_.string()});
    // A nonempty line means the server is listening before the interrupt is sent.
    ASSERT_NE(serve.ReadLine(), "");
    EXPECT_EQ(serve.Stop(SIGINT), 0);
}

TEST_F(ServeHttp, RefusesAPortAlreadyInUse) {
    ServeProcess first(LAUNCHERCTL, {"serve", "--http", "127.0.0.1:0", "--root", root_.string()});
    const std::string line = first.ReadLine();
    // The address comes from the first server's line, so the second server tries the exact same
    // port.
    const std::string address = line.substr(line.rfind("127.0.0.1:"));
    ServeProcess second(LAUNCHERCTL, {"serve", "--http", address, "--root", root_.string()});
    EXPECT_EQ(second.ReadLine(), "");  // ends without listening
    // A busy port ends with status 1, while argument mistakes end with 2.
    EXPECT_EQ(second.Stop(0), 1);
    EXPECT_EQ(first.Stop(SIGINT), 0);
}

TEST_F(ServeHttp, RefusesBadArguments) {
    // The cases are a missing port, port 70000 (above 65535), a root that does not exist, no
    // --root, --throttle 0, a --cut-after that is not a number, and a bare "serve".
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"serve", "--http", "127.0.0.1", "--root", root_.string()},
          {"serve", "--http", "127.0.0.1:70000", "--root", root_.string()},
          {"serve", "--http", "127.0.0.1:0", "--root", (root_ / "none").string()},
          {"serve", "--http", "127.0.0.1:0"},
          {"serve", "--http", "127.0.0.1:0", "--root", root_.string(), "--throttle", "0"},
          {"serve", "--http", "127.0.0.1:0", "--root", root_.string(), "--cut-after", "x"},
          {"serve"}}) {
        ServeProcess serve(LAUNCHERCTL, arguments);
        EXPECT_EQ(serve.ReadLine(), "");  // ends without listening
        EXPECT_EQ(serve.Stop(0), 2) << arguments.back();
    }
}

}  // namespace
