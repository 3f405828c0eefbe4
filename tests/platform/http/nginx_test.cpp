// Downloads against Debian's nginx: a real server's ranges and redirects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/http/http.hpp"
#include "support/nginx_server.hpp"
#include "support/read_file.hpp"

namespace launcher::platform {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;

class NginxDownload : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps concurrent runs apart. The folder is cleared first in case an
        // earlier run left it behind.
        folder_ = fs::path(::testing::TempDir()) / ("nginx_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "root");
        // A fixed seed gives the same 3 MiB of bytes on every run.
        std::mt19937 random(11);
        for (int i = 0; i < 3 * 1024 * 1024; ++i)
            package_ += static_cast<char>(random());
        std::ofstream(folder_ / "root/package.zip", std::ios::binary) << package_;
        std::string hops;
        // This builds the chain /hop1 to /hop7, then /package.zip. Starting at /hopN takes 8 - N
        // redirects, so /hop3 needs five and /hop2 needs six.
        for (int i = 1; i <= 6; ++i) {
            hops += "  location = /hop" + std::to_string(i) + " { return 302 /hop" +
                    std::to_string(i + 1) + "; }\n";
        }
        hops += "  location = /hop7 { return 302 /package.zip; }\n";
        server_ = std::make_unique<testing::NginxServer>(folder_ / "root", folder_ / "nginx", hops);
        ASSERT_TRUE(server_->Running());
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(folder_);
    }

    fs::path folder_;
    std::string package_;
    std::unique_ptr<testing::NginxServer> server_;
};

TEST_F(NginxDownload, PartialFileResumesToIdenticalBytes) {
    const fs::path target = folder_ / "package.zip";
    // The first 1,000,000 bytes are already on disk, so the server must send the remaining
    // 2,145,728 as a range.
    std::ofstream(target, std::ios::binary) << package_.substr(0, 1'000'000);
    DownloadOptions options;
    options.resume = true;
    TransferProgress last;
    options.on_progress = [&](const TransferProgress& p) { last = p; };
    const HttpResult result = Http().Download(server_->Url("/package.zip"), target, options);
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.status, 206);
    EXPECT_EQ(result.resumed_from, 1'000'000);
    // total is the whole file, not only the remaining bytes.
    EXPECT_EQ(last.total, static_cast<std::int64_t>(package_.size()));
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing two 3 MiB strings.
    EXPECT_TRUE(ReadAll(target) == package_);
}

TEST_F(NginxDownload, FollowsAtMostFiveRedirects) {
    const fs::path target = folder_ / "via_redirects.zip";
    EXPECT_TRUE(Http().Download(server_->Url("/hop3"), target).Ok());  // five hops
    EXPECT_TRUE(ReadAll(target) == package_);
    // Six redirects are one more than the client follows, so this download must fail.
    EXPECT_FALSE(Http().Download(server_->Url("/hop2"), folder_ / "six.zip").Ok());
}

}  // namespace
}  // namespace launcher::platform
