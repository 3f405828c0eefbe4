// The package worker with the real services against launcherctl serve on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include "core/update/down_loads.hpp"
#include "core/update/file_digest.hpp"
#include "platform/archive/archive.hpp"
#include "platform/packages/package_services.hpp"
#include "support/make_archive.hpp"
#include "support/read_file.hpp"
#include "support/serve_process.hpp"

namespace launcher::update {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;

class Pipeline : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::path(::testing::TempDir()) /
                  ("pipeline_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(folder_);
        fs::create_directories(Win());
        fs::create_directories(Client());
        std::ofstream(Client() / "env.json");
        std::ofstream(Client() / "mod_tarn_version.txt") << R"({"version":"2"})";
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path Win() const { return folder_ / "root/win"; }
    fs::path Client() const { return folder_ / "client"; }

    void Publish(const std::string& version_document) {
        std::ofstream(Win() / "mod_tarn_version.txt") << version_document;
    }

    // Runs one pipeline against `launcherctl serve` started with `serve_options`; `during` runs
    // while the worker works (it may stop it, as closing the launcher does).
    void Run(const std::vector<std::string>& serve_options,
             const std::function<void()>& during = {}) {
        std::vector<std::string> arguments = {"serve", "--http", "127.0.0.1:0", "--root",
                                              (folder_ / "root").string()};
        arguments.insert(arguments.end(), serve_options.begin(), serve_options.end());
        testing::ServeProcess serve(LAUNCHERCTL, arguments);
        const int port = testing::ListeningPort(serve);
        ASSERT_GT(port, 0);
        PipelineSettings settings;
        settings.client_dir = Client();
        settings.win_url = "http://127.0.0.1:" + std::to_string(port) + "/win/";
        settings.res_ver = "?v=2";
        settings.channel = 7;
        settings.gm = 9;
        settings.env_key = "test-key";
        settings.naming.codepage = "CP936";
        platform::CurlPackageServices services("CP936");
        shared_.state = PipelineState::kGetInfo;  // as a new start of the launcher
        worker_ = std::make_unique<TDownLoads>(shared_, services, settings, false);
        worker_->Start();
        if (during)
            during();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!worker_->Ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        worker_->Join();
        ASSERT_TRUE(worker_->Ended());
    }

    // Stops the worker, as closing the launcher does, once the first bytes have arrived.
    void CloseMidDownload() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline &&
               !(shared_.current_job && shared_.current_job.load()->WorkCountCur() > 0))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        worker_->Stop();
    }

    bool EnvRewritten() const { return ReadAll(Client() / "env.json").rfind("4meJnPyl", 0) == 0; }

    fs::path folder_;
    PipelineShared shared_;
    std::unique_ptr<TDownLoads> worker_;
};

TEST_F(Pipeline, MissingGameExeFetchesTheFullPackageAndResumesACutTransfer) {
    ASSERT_TRUE(testing::MakeArchive(
        "zip", Win() / "mod_tarn.zip",
        {"data/", "data/map/big.map=" + testing::Noise(100000), "中文.txt=zh", "Game.exe=exe"}));
    Publish(R"({"version":"2"})");

    Run({"--cut-after", "30000"});

    ASSERT_EQ(worker_->Count(), 1);
    const TDownLoadFile& job = worker_->Job(0);
    EXPECT_EQ(job.FileName(), "mod_tarn.zip");
    EXPECT_TRUE(job.Finish()) << job.Failure();
    EXPECT_EQ(job.DownLoadCount(), 2);  // the cut transfer and its resumption
    EXPECT_TRUE(ReadAll(Client() / "mod_tarn.zip") == ReadAll(Win() / "mod_tarn.zip"));
    EXPECT_EQ(ReadAll(Client() / "data/map/big.map"), testing::Noise(100000));
    EXPECT_EQ(ReadAll(Client() / "中文.txt"), "zh");
    EXPECT_TRUE(EnvRewritten());
    EXPECT_EQ(shared_.state, PipelineState::kDone);
    EXPECT_EQ(shared_.current_job, nullptr);
    EXPECT_EQ(shared_.StatusText(), "更新完成...");
}

TEST_F(Pipeline, CorruptPackageStaysUnfinishedAndEnvJsonIsStillRewritten) {
    std::ofstream(Client() / "Game.exe") << "exe";
    ASSERT_TRUE(testing::MakeArchive("zip", Win() / "whole.zip",
                                     {"a.txt=" + testing::Noise(50000), "b.txt=b"}));
    const std::string whole = ReadAll(Win() / "whole.zip");
    std::ofstream(Win() / "mod_tarn_patch.zip", std::ios::binary)
        << whole.substr(0, whole.size() / 2);
    Publish(R"({"version":"3"})");

    Run({});

    ASSERT_EQ(worker_->Count(), 1);
    const TDownLoadFile& job = worker_->Job(0);
    EXPECT_EQ(job.FileName(), "mod_tarn_patch.zip");
    EXPECT_FALSE(job.Finish());
    EXPECT_FALSE(job.Failure().empty());
    EXPECT_EQ(job.DownLoadCount(), 2);  // unpacked twice, then given up
    EXPECT_TRUE(EnvRewritten());
    EXPECT_EQ(ReadAll(Client() / "mod_tarn_version.txt"), R"({"version":"2"})");
}

TEST_F(Pipeline, PublishedDigestDecidesWhetherAPackageIsUnpacked) {
    std::ofstream(Client() / "Game.exe") << "exe";
    ASSERT_TRUE(testing::MakeArchive("zip", Win() / "mod_tarn_patch.zip", {"p.txt=patched"}));
    const auto sha = FileDigestHex(Win() / "mod_tarn_patch.zip", DigestKind::kSha256);
    ASSERT_TRUE(sha);

    Publish(R"({"version":"3","packages":{"mod_tarn_patch.zip":{"sha256":")" +
            std::string(64, '0') + R"("}}})");
    Run({});
    ASSERT_EQ(worker_->Count(), 1);
    EXPECT_FALSE(worker_->Job(0).Finish());
    EXPECT_NE(worker_->Job(0).Failure().find("digest"), std::string::npos);
    EXPECT_FALSE(fs::exists(Client() / "p.txt"));

    Publish(R"({"version":"4","packages":{"mod_tarn_patch.zip":{"sha256":")" + *sha + R"("}}})");
    Run({});
    ASSERT_EQ(worker_->Count(), 1);
    EXPECT_TRUE(worker_->Job(0).Finish()) << worker_->Job(0).Failure();
    EXPECT_EQ(ReadAll(Client() / "p.txt"), "patched");
}

// A patch that fails, however it fails, leaves the client's version where it was, so the next
// start fetches the corrected patch; the copy moves on only once the patch is installed.
TEST_F(Pipeline, TheVersionCopyMovesOnOnlyWhenThePatchIsInstalled) {
    std::ofstream(Client() / "Game.exe") << "exe";
    Publish(R"({"version":"3"})");
    const auto copy = [this] { return ReadAll(Client() / "mod_tarn_version.txt"); };

    Run({});  // the operator published the version document before the patch: 404
    EXPECT_FALSE(worker_->Job(0).Finish());
    EXPECT_EQ(copy(), R"({"version":"2"})");

    ASSERT_TRUE(testing::MakeArchive("zip", Win() / "mod_tarn_patch.zip",
                                     {"p.txt=" + testing::Noise(120000)}));
    Run({"--throttle", "40000"}, [this] { CloseMidDownload(); });
    EXPECT_FALSE(worker_->Job(0).Finish());
    EXPECT_EQ(copy(), R"({"version":"2"})");

    Run({});
    EXPECT_TRUE(worker_->Job(0).Finish()) << worker_->Job(0).Failure();
    EXPECT_EQ(ReadAll(Client() / "p.txt"), testing::Noise(120000));
    EXPECT_EQ(copy(), R"({"version":"3"})");
}

// A full install cut short after Game.exe was unpacked is finished on the next start.
TEST_F(Pipeline, AFullPackageCutShortIsFetchedAgainOnTheNextStart) {
    ASSERT_TRUE(testing::MakeArchive("zip", Win() / "mod_tarn.zip",
                                     {"Game.exe=exe", "z.dat=" + testing::Noise(120000)}));
    Publish(R"({"version":"2"})");
    Run({"--throttle", "40000"}, [this] { CloseMidDownload(); });
    std::ofstream(Client() / "Game.exe") << "exe";  // as if unpacked before the close

    Run({});
    ASSERT_EQ(worker_->Count(), 1);
    EXPECT_EQ(worker_->Job(0).FileName(), "mod_tarn.zip");
    EXPECT_TRUE(worker_->Job(0).Finish()) << worker_->Job(0).Failure();
    EXPECT_EQ(ReadAll(Client() / "z.dat"), testing::Noise(120000));

    Run({});
    EXPECT_EQ(worker_->Count(), 0);
}

// Every file, folder and link below `folder` with its kind, permissions, time and bytes, leaving
// out the pipeline's own files at the top.
std::map<std::string, std::string> Tree(const fs::path& folder) {
    static const std::set<std::string> kPipelineFiles = {"env.json", "mod_tarn_version.txt",
                                                         "mod_tarn.zip", "mod_tarn.pending"};
    std::map<std::string, std::string> tree;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(item.path(), folder).string();
        if (kPipelineFiles.count(relative))
            continue;
        const fs::file_status status = item.symlink_status();
        std::string& description = tree[relative];
        description = std::to_string(static_cast<int>(status.permissions()));
        if (fs::is_symlink(status))
            description += " link " + fs::read_symlink(item.path()).string();
        else if (fs::is_regular_file(status))
            description += " file " +
                           std::to_string(item.last_write_time().time_since_epoch().count()) + " " +
                           ReadAll(item.path());
    }
    return tree;
}

// A package unpacks while it downloads; what the stream cannot settle is unpacked from the
// downloaded file. Either way the client ends with what unpacking the whole file gives, files
// are put in place only once a published digest matched, and nothing staged stays behind.
TEST_F(Pipeline, UnpackingWhileDownloadingEndsAsUnpackingTheWholeFile) {
    const std::string big = "data/big.map=" + testing::Noise(120000);
    const struct {
        const char* what;
        const char* format;
        std::vector<std::string> entries;
        std::vector<std::string> serve;
        const char* digest;  // "" none, "right" or "wrong"
        bool finished;
        bool streamed;
    } cases[] = {
        {"plain",
         "zip",
         {"data/", big, "中文.txt=zh", "国标名.txt@gbk=gbk", "Game.exe=exe"},
         {},
         "",
         true,
         true},
        {"entries refused mid-stream",
         "zip",
         {"a.txt=a", "../evil.txt=x", big, "/abs.txt=y", "b.txt=b"},
         {},
         "",
         true,
         true},
        {"cut connection", "zip", {big, "b.txt=b"}, {"--cut-after", "30000"}, "", true, false},
        {"sizes after the data", "zipstream", {big, "b.txt=b"}, {}, "", true, false},
        {"RAR package", "rar5", {big, "b.txt=b"}, {}, "", true, false},
        {"symbolic link", "zip", {big, "sub/", "sub/link->../data"}, {}, "", true, false},
        {"matching digest", "zip", {big, "b.txt=b"}, {}, "right", true, true},
        {"digest differs", "zip", {big, "b.txt=b"}, {}, "wrong", false, false},
    };
    const fs::path package = Win() / "mod_tarn.zip";
    const fs::path reference = folder_ / "reference";
    for (const auto& c : cases) {
        fs::remove_all(Client());
        fs::create_directories(Client());
        std::ofstream(Client() / "mod_tarn_version.txt") << R"({"version":"2"})";
        ASSERT_TRUE(testing::MakeArchive(c.format, package, c.entries)) << c.what;
        const auto sha = FileDigestHex(package, DigestKind::kSha256);
        ASSERT_TRUE(sha);
        const std::string digest = std::string(c.digest) == "right" ? *sha : std::string(64, '0');
        Publish(*c.digest ? R"({"version":"2","packages":{"mod_tarn.zip":{"sha256":")" + digest +
                                R"("}}})"
                          : R"({"version":"2"})");
        fs::remove_all(reference);
        const platform::UnpackReport whole = platform::UnpackArchive(package, reference);
        ASSERT_TRUE(whole.Ok()) << c.what;

        Run(c.serve);

        ASSERT_EQ(worker_->Count(), 1) << c.what;
        const TDownLoadFile& job = worker_->Job(0);
        EXPECT_EQ(job.Finish(), c.finished) << c.what << ": " << job.Failure();
        EXPECT_EQ(job.UnpackedWhileDownloading(), c.streamed) << c.what;
        if (c.finished) {
            EXPECT_EQ(Tree(Client()), Tree(reference)) << c.what;
            EXPECT_EQ(job.Refused(), whole.refused) << c.what;
        } else {
            EXPECT_TRUE(Tree(Client()).empty()) << c.what;
        }
    }
}

// The game's program, whatever its name in the package, is found by its description.
TEST_F(Pipeline, AProgramDescribedAsTheGameBecomesGameExe) {
    const fs::path object = folder_ / "game.o";
    const fs::path program = folder_ / "客户端.exe";
    const std::string build = "x86_64-w64-mingw32-windres --preprocessor=cpp -i '" +
                              std::string(PE_TEST_DATA) + "/game.rc' -o '" + object.string() +
                              "' && x86_64-w64-mingw32-ld -e 0 '" + object.string() + "' -o '" +
                              program.string() + "'";
    ASSERT_EQ(std::system(build.c_str()), 0) << "scripts/setup installs the MinGW tools";
    ASSERT_TRUE(testing::MakeArchive("zip", Win() / "mod_tarn.zip",
                                     {"客户端.exe@file=" + program.string(), "readme.txt=r"}));
    Publish(R"({"version":"2"})");

    Run({});
    ASSERT_EQ(worker_->Count(), 1);
    EXPECT_TRUE(worker_->Job(0).Finish()) << worker_->Job(0).Failure();
    EXPECT_EQ(ReadAll(Client() / "Game.exe"), ReadAll(program));
    EXPECT_FALSE(fs::exists(Client() / "客户端.exe"));
}

}  // namespace
}  // namespace launcher::update
