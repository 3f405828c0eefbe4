// The package worker with the real services against mirrors on 127.0.0.1 that refuse
// connections, answer errors or serve damaged bytes beside one that serves the release.
#include <httplib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "core/update/down_loads.hpp"
#include "core/update/file_digest.hpp"
#include "core/update/manifest.hpp"
#include "core/update/manifest_make.hpp"
#include "core/update/rate_limit.hpp"
#include "platform/packages/package_services.hpp"
#include "support/make_archive.hpp"
#include "support/read_file.hpp"
#include "support/refused_port.hpp"
#include "support/scratch_folder.hpp"

namespace launcher::update {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;

enum class Behaviour { kServes, kErrors, kLies };

// Requests being answered at once: by one mirror, and by all that share it.
struct InFlight {
    std::atomic<int> now{0};
    std::atomic<int> most{0};
    void Enter() {
        const int count = ++now;
        for (int seen = most; count > seen && !most.compare_exchange_weak(seen, count);) {
        }
    }
    void Leave() { --now; }
};

// Serves the files of a publication folder under /win/, with byte ranges: faithfully, with
// status 500, or with one byte of one file flipped. Counts the requests for published files, and
// what it was asked of the lied file after it lied.
class Mirror {
  public:
    Mirror(fs::path www, Behaviour behaviour, std::string lie_in = {}, std::size_t lie_at = 0)
        : www_(std::move(www)), behaviour_(behaviour), lie_in_(std::move(lie_in)), lie_at_(lie_at) {
        port_ = server_.bind_to_any_port("127.0.0.1");
        server_.Get(R"(/win/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            Answer(req.matches[1].str(), res);
        });
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Mirror() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/win/"; }

    std::atomic<bool> lied{false};
    std::atomic<int> requests_after_lie{0};
    std::atomic<int> file_requests{0};
    // Each answer waits this long first, so that transfers meant to run at once overlap.
    std::chrono::milliseconds delay{0};
    InFlight own;
    InFlight* shared = nullptr;

  private:
    void Answer(const std::string& path, httplib::Response& res) {
        own.Enter();
        if (shared)
            shared->Enter();
        std::this_thread::sleep_for(delay);
        Serve(path, res);
        if (shared)
            shared->Leave();
        own.Leave();
    }

    void Serve(const std::string& path, httplib::Response& res) {
        if (path.starts_with(kManifestFilesFolder))
            ++file_requests;
        if (lied && path == lie_in_)
            ++requests_after_lie;
        std::string body = ReadAll(www_ / "win" / path);
        if (behaviour_ == Behaviour::kErrors || !fs::is_regular_file(www_ / "win" / path)) {
            res.status = behaviour_ == Behaviour::kErrors ? 500 : 404;
            return;
        }
        if (behaviour_ == Behaviour::kLies && path == lie_in_ && lie_at_ < body.size()) {
            body[lie_at_] ^= 0x01;
            lied = true;
        }
        res.set_content(body, "application/octet-stream");
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    fs::path www_;
    Behaviour behaviour_;
    std::string lie_in_;
    std::size_t lie_at_;
};

class Mirrors : public ::testing::Test {
  protected:
    void Write(const fs::path& file, const std::string& content) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

    // What `launcherctl release make` publishes, made with the same core functions.
    void PublishManifest(std::vector<catalogue::MirrorEntry> mirrors = {}) {
        Manifest manifest;
        manifest.version = "1.0";
        manifest.block_size = kMinBlockSize;
        manifest.mirrors = std::move(mirrors);
        for (const ClientFile& file : ListClientFiles(release_)) {
            manifest.files.push_back(ManifestEntry(file, manifest.block_size));
            const fs::path copy = Win() / std::string(kManifestFilesFolder) / file.path;
            fs::create_directories(copy.parent_path());
            fs::copy_file(file.full, copy);
        }
        std::ofstream(Win() / std::string(kManifestDocument)) << WriteManifest(manifest);
    }

    fs::path Win() const { return www_ / "win"; }

    // One run of the worker over mirrors listed in this order of priority (or all of one
    // priority); winURL is the first.
    void Run(const std::vector<std::string>& mirrors, bool one_priority = false) {
        std::vector<catalogue::MirrorEntry> listed;
        for (std::size_t i = 0; i < mirrors.size(); ++i)
            listed.push_back({mirrors[i], one_priority ? 0 : static_cast<std::int32_t>(i)});
        Run(mirrors.front(), listed);
    }
    // One run with `listed` as the mod information's winMirrors.
    void Run(const std::string& win_url, const std::vector<catalogue::MirrorEntry>& listed) {
        PipelineSettings settings;
        settings.client_dir = client_;
        settings.win_url = win_url;
        settings.mirrors = listed;
        settings.res_ver = "?v=1";
        settings.env_key = "test-key";
        platform::CurlPackageServices services("CP936");
        PipelineShared shared;
        worker_ = std::make_unique<TDownLoads>(shared, services, settings, false);
        worker_->Start();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!worker_->Ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        worker_->Stop();
        worker_->Join();
        ASSERT_TRUE(worker_->Ended());
    }

    testing::ScratchFolder scratch_{"mirrors"};
    fs::path release_ = scratch_ / "release";
    fs::path www_ = scratch_ / "www";
    fs::path client_ = scratch_ / "client";
    std::unique_ptr<TDownLoads> worker_;
    testing::RefusedPort dead_;
    std::string dead_url_ = "http://127.0.0.1:" + std::to_string(dead_.Port()) + "/win/";
};

constexpr std::int64_t kLiedBlock = 2;
const std::string kBigFile = std::string(kManifestFilesFolder) + "data/big.pak";

TEST_F(Mirrors, ManifestFilesComeWholeThroughDeadErroringAndLyingMirrors) {
    Write(release_ / "Game.exe", "game");
    Write(release_ / "data/big.pak", testing::Noise(5 * kMinBlockSize + 77));
    Write(release_ / "data/zz_after.dat", testing::Noise(kMinBlockSize + 5));
    PublishManifest();
    const std::size_t lie_at = kLiedBlock * kMinBlockSize + 10;
    Mirror erroring(www_, Behaviour::kErrors);
    Mirror liar(www_, Behaviour::kLies, kBigFile, lie_at);
    Mirror good(www_, Behaviour::kServes);

    Run({dead_url_, erroring.Url(), liar.Url(), good.Url()});

    EXPECT_TRUE(worker_->AllJobsFinished());
    EXPECT_TRUE(worker_->Refusals().empty()) << worker_->Refusals().front();
    EXPECT_TRUE(ReadAll(client_ / "data/big.pak") == ReadAll(release_ / "data/big.pak"));
    EXPECT_TRUE(ReadAll(client_ / "data/zz_after.dat") == ReadAll(release_ / "data/zz_after.dat"));
    EXPECT_TRUE(liar.lied);
    // The rest of that file went to the good mirror. (Two files are fetched at once: the other
    // thread may still ask the liar for its file before the lie is seen.)
    EXPECT_EQ(liar.requests_after_lie, 0);

    // Without the good mirror every mirror fails the lied block: the line names it and why.
    fs::remove_all(client_);
    Run({dead_url_, erroring.Url(), liar.Url()});
    EXPECT_FALSE(worker_->AllJobsFinished());
    ASSERT_FALSE(worker_->Refusals().empty());
    const std::string& line = worker_->Refusals().front();
    EXPECT_EQ(line.rfind("更新失败：data/big.pak (block " + std::to_string(kLiedBlock) + ": ", 0),
              0u)
        << line;
    EXPECT_NE(line.find("http://127.0.0.1:"), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(client_ / "data/big.pak"));
}

// A file of several ranges comes over two mirrors of one priority at once, at most two
// transfers each; the range one of them damages comes again from the other.
TEST_F(Mirrors, ALargeFileComesAsRangesAtOnceTwoAMirror) {
    constexpr std::size_t kRange = 4 << 20;  // the launcher's range size
    const std::string huge = testing::Noise(5 * kRange + 100);
    Write(release_ / "data/huge.pak", huge);
    PublishManifest();
    const std::string path = std::string(kManifestFilesFolder) + "data/huge.pak";
    Mirror liar(www_, Behaviour::kLies, path, 3 * kRange + 10);
    Mirror good(www_, Behaviour::kServes);
    InFlight both;
    for (Mirror* mirror : {&liar, &good}) {
        mirror->delay = std::chrono::milliseconds(100);
        mirror->shared = &both;
    }

    Run({liar.Url(), good.Url()}, true);

    EXPECT_TRUE(worker_->AllJobsFinished());
    EXPECT_TRUE(ReadAll(client_ / "data/huge.pak") == huge);
    EXPECT_TRUE(liar.lied);
    EXPECT_LE(liar.own.most, 2);
    EXPECT_LE(good.own.most, 2);
    EXPECT_GE(both.most, 3);
}

// winURL holds only the manifest; the mirrors it lists serve the files. An address the mod
// information lists too keeps the mod information's priority.
TEST_F(Mirrors, TheManifestsOwnMirrorsServeItsFiles) {
    Write(release_ / "Game.exe", "game");
    Write(release_ / "data/big.pak", testing::Noise(3 * kMinBlockSize + 9));
    Mirror first(www_, Behaviour::kServes);
    Mirror second(www_, Behaviour::kServes);
    PublishManifest({{first.Url(), 0}, {second.Url(), 1}});
    const fs::path bare = scratch_ / "bare";
    Write(bare / "win" / std::string(kManifestDocument),
          ReadAll(Win() / std::string(kManifestDocument)));
    Mirror manifest_only(bare, Behaviour::kServes);

    Run(manifest_only.Url(), {});
    EXPECT_TRUE(worker_->AllJobsFinished());
    EXPECT_TRUE(worker_->Refusals().empty()) << worker_->Refusals().front();
    EXPECT_TRUE(ReadAll(client_ / "data/big.pak") == ReadAll(release_ / "data/big.pak"));
    EXPECT_GT(first.file_requests, 0);
    EXPECT_EQ(second.file_requests + manifest_only.file_requests, 0);

    fs::remove_all(client_);
    first.file_requests = 0;
    Run(manifest_only.Url(), {{first.Url(), 5}});
    EXPECT_TRUE(worker_->AllJobsFinished());
    EXPECT_TRUE(ReadAll(client_ / "data/big.pak") == ReadAll(release_ / "data/big.pak"));
    EXPECT_EQ(first.file_requests, 0);
    EXPECT_GT(second.file_requests, 0);
}

TEST_F(Mirrors, APackageComesFromTheNextMirrorWhenOneFailsOrLies) {
    Write(client_ / "Game.exe", "exe");
    fs::create_directories(Win());
    ASSERT_TRUE(testing::MakeArchive("zip", Win() / "mod_tarn_patch.zip",
                                     {"a.txt=" + testing::Noise(60000), "b.txt=b"}));
    const std::string package = ReadAll(Win() / "mod_tarn_patch.zip");
    const std::string sha256 = *FileDigestHex(Win() / "mod_tarn_patch.zip", DigestKind::kSha256);
    Write(Win() / "mod_tarn_version.txt",
          R"({"version":"3","packages":{"mod_tarn_patch.zip":{"sha256":")" + sha256 +
              R"(","size":)" + std::to_string(package.size()) + "}}}");
    Write(client_ / "mod_tarn_version.txt", R"({"version":"2"})");
    Mirror erroring(www_, Behaviour::kErrors);
    Mirror liar(www_, Behaviour::kLies, "mod_tarn_patch.zip", package.size() / 2);
    Mirror good(www_, Behaviour::kServes);

    Run({dead_url_, erroring.Url(), liar.Url(), good.Url()});

    ASSERT_EQ(worker_->Count(), 1);
    EXPECT_TRUE(worker_->Job(0).Finish()) << worker_->Job(0).Failure();
    EXPECT_TRUE(liar.lied);
    EXPECT_TRUE(ReadAll(client_ / "a.txt") == testing::Noise(60000));
    EXPECT_EQ(ReadAll(client_ / "mod_tarn_version.txt"), ReadAll(Win() / "mod_tarn_version.txt"));
}

// The player's limit paces what the real services receive, ranges and downloads alike: under a
// clock that only its waits move, 2 MB at 1 MB/s take about two seconds of waiting.
TEST_F(Mirrors, TheDownloadLimitPacesWhatTheServicesReceive) {
    Write(Win() / "big.bin", testing::Noise(2 << 20));
    Mirror good(www_, Behaviour::kServes);
    std::chrono::steady_clock::time_point now{};
    auto limit = std::make_shared<RateLimit>([&now] { return now; },
                                             [&now](std::chrono::nanoseconds pause) { now += pause; });
    limit->Set(1 << 20);
    platform::CurlPackageServices services("CP936", {}, limit);
    const std::atomic<bool> cancel{false};
    std::int64_t received = 0;
    const TransferOutcome range = services.FetchRange(
        good.Url() + "big.bin", 0, 2 << 20,
        [&](const char*, std::size_t size) {
            received += static_cast<std::int64_t>(size);
            return true;
        },
        cancel);
    ASSERT_EQ(range.end, TransferEnd::kComplete) << range.error;
    EXPECT_EQ(received, 2 << 20);
    const std::chrono::duration<double> waited = now - std::chrono::steady_clock::time_point{};
    EXPECT_NEAR(waited.count(), 2.0, 0.3);  // less the short burst the bucket may hold

    const TransferOutcome download =
        services.Transfer(good.Url() + "big.bin", scratch_ / "big.bin", {}, cancel, 0);
    ASSERT_EQ(download.end, TransferEnd::kComplete) << download.error;
    const std::chrono::duration<double> both = now - std::chrono::steady_clock::time_point{};
    EXPECT_NEAR(both.count(), 4.0, 0.6);
}

}  // namespace
}  // namespace launcher::update
