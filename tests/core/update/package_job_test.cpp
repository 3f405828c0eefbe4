/*
 * Drives TDownLoadFile against scripted services to pin how many transfer and unpack passes a
 * package gets, what Stop does, and which packages are refused under release keys.
 * ScriptedServices answers each call from the front of a queue and counts the calls;
 * StagingServices adds files unpacked while downloading, whose commit or discard is counted. Each
 * case checks Finish, Failure, Refusal and the call counts after one DownLoad.
 */
#include "core/update/package_job.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "core/common/error.hpp"
#include "core/trust/release_policy.hpp"
#include "support/scratch_folder.hpp"
#include "support/keyed_policy.hpp"

namespace launcher::update {
namespace {

namespace fs = std::filesystem;

// Answers each transfer and unpacking from a script and counts the calls.
class ScriptedServices : public PackageServices {
  public:
    // Outcomes are taken from the front one per call; an empty queue means a failure.
    std::deque<TransferEnd> transfers;
    std::deque<bool> unpacks;
    int transfer_calls = 0;
    int unpack_calls = 0;

    // Appends "data" to the file on each call, so a resumed pass makes the file grow by 4 bytes,
    // and reports 4 of 8 bytes.
    TransferOutcome Transfer(const std::string&, const fs::path& file,
                             const TransferProgressFn& progress, const std::atomic<bool>&,
                             std::int64_t max_bytes) override {
        ++transfer_calls;
        const TransferEnd end = transfers.empty() ? TransferEnd::kFailed : transfers.front();
        if (!transfers.empty())
            transfers.pop_front();
        std::error_code ignored;
        const auto kept = static_cast<std::int64_t>(fs::file_size(file, ignored));
        // A missing file counts as 0 bytes; with 3 bytes allowed, 0 + 4 > 3, so the transfer is
        // refused as too large before it writes anything.
        if (max_bytes > 0 && (ignored ? 0 : kept) + 4 > max_bytes)
            return {TransferEnd::kFailed, "too large", true};
        std::ofstream(file, std::ios::binary | std::ios::app) << "data";
        progress(4, 8);
        return {end, end == TransferEnd::kFailed ? "refused" : ""};
    }
    std::optional<std::string> FetchText(const std::string&, const std::atomic<bool>&) override {
        return std::nullopt;
    }
    // Reports 50 and then succeeds only when the script says so; an empty script fails with
    // "corrupt".
    UnpackOutcome Unpack(const fs::path&, const fs::path&, const UnpackProgressFn& progress,
                         const std::atomic<bool>&) override {
        ++unpack_calls;
        progress(50);
        const bool ok = !unpacks.empty() && unpacks.front();
        if (!unpacks.empty())
            unpacks.pop_front();
        return {ok, ok ? "" : "corrupt", {}, {}};
    }
    std::string Describe(const fs::path&) override { return {}; }
};

// At most two transfer passes are made; the unpack is retried once after a transfer that completed
// in one pass but not after a resumed one, and a failed transfer throws IoError with no unpack.
TEST(PackageJob, PassLimits) {
    using E = TransferEnd;
    const struct {
        const char* what;
        std::deque<E> transfers;
        std::deque<bool> unpacks;
        bool finished;
        bool throws;
        int transfer_calls;
        int unpack_calls;
    } cases[] = {
        {"complete, unpacked", {E::kComplete}, {true}, true, false, 1, 1},
        {"cut, resumed, unpacked", {E::kCutShort, E::kComplete}, {true}, true, false, 2, 1},
        {"cut twice", {E::kCutShort, E::kCutShort}, {}, false, false, 2, 0},
        {"unpacking fails twice", {E::kComplete}, {false, false}, false, false, 1, 2},
        {"unpacking retried", {E::kComplete}, {false, true}, true, false, 1, 2},
        {"resumed, unpacking not retried",
         {E::kCutShort, E::kComplete},
         {false},
         false,
         false,
         2,
         1},
        {"transfer fails", {E::kFailed}, {}, false, true, 1, 0},
    };
    const launcher::testing::ScratchFolder scratch("package_job");
    const fs::path folder = scratch / "job";
    for (const auto& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        ScriptedServices services;
        services.transfers = c.transfers;
        services.unpacks = c.unpacks;
        // A package entry of name, address and no digest.
        TDownLoadFile job({"mod_tarn.zip", "http://127.0.0.1/mod_tarn.zip", std::nullopt}, folder);
        const std::atomic<bool> cancel{false};
        bool threw = false;
        try {
            job.DownLoad(services, {}, cancel);
        } catch (const IoError&) {
            threw = true;
        }
        EXPECT_EQ(job.Finish(), c.finished) << c.what;
        EXPECT_EQ(threw, c.throws) << c.what;
        EXPECT_EQ(services.transfer_calls, c.transfer_calls) << c.what;
        EXPECT_EQ(services.unpack_calls, c.unpack_calls) << c.what;
        // Failure is empty exactly when the job finished.
        EXPECT_EQ(job.Failure().empty(), c.finished) << c.what;
    }
}

// A job stopped before DownLoad makes no transfer and does not finish.
TEST(PackageJob, StopEndsTheJobBeforeAnotherPass) {
    const launcher::testing::ScratchFolder scratch("package_job_stop");
    const fs::path& folder = scratch.path();
    ScriptedServices services;
    services.transfers = {TransferEnd::kCutShort, TransferEnd::kComplete};
    TDownLoadFile job({"mod_tarn.zip", "u", std::nullopt}, folder);
    job.Stop();
    const std::atomic<bool> cancel{false};
    job.DownLoad(services, {}, cancel);
    EXPECT_EQ(services.transfer_calls, 0);
    EXPECT_FALSE(job.Finish());
}

// "data", what the scripted transfer writes, and its sha256.
constexpr char kDataSha256[] = "3a6eb0790f39ac87c94f3856b2dd2c5d110e6811602261a9a923d3bb23adc8b7";

// Under release keys, a missing digest, an MD5 alone, or a size of 0 is refused before any
// transfer; a different sha256 gets two passes and is refused, and a size under the 4 bytes
// written stops after one.
TEST(PackageJob, WithReleaseKeysOnlyAPackageMatchingItsSignedSha256AndSizeIsUnpacked) {
    const launcher::testing::ScratchFolder scratch("package_job_keys");
    const launcher::testing::KeyedPolicyForTest keyed;
    const PackageDigest signed_sha256{DigestKind::kSha256, kDataSha256};
    const struct {
        const char* what;
        std::optional<PackageDigest> digest;
        std::int64_t size;
        bool finished;
        int transfer_calls;
    } cases[] = {
        {"no digest", std::nullopt, 4, false, 0},
        {"only an MD5", PackageDigest{DigestKind::kMd5, std::string(32, '0')}, 4, false, 0},
        {"no size", signed_sha256, 0, false, 0},
        {"another sha256", PackageDigest{DigestKind::kSha256, std::string(64, '0')}, 4, false, 2},
        {"more bytes than signed", signed_sha256, 3, false, 1},
        {"its sha256", signed_sha256, 4, true, 1},
    };
    for (const auto& c : cases) {
        const fs::path folder = scratch / c.what;
        fs::create_directories(folder);
        ScriptedServices services;
        services.transfers = {TransferEnd::kComplete, TransferEnd::kComplete};
        services.unpacks = {true};
        TDownLoadFile job({"mod_tarn.zip", "u", c.digest, c.size}, folder);
        const std::atomic<bool> cancel{false};
        try {
            job.DownLoad(services, {}, cancel);
        } catch (const launcher::IoError&) {  // a transfer refused outright
        }
        EXPECT_EQ(job.Finish(), c.finished) << c.what;
        EXPECT_EQ(services.transfer_calls, c.transfer_calls) << c.what;
        EXPECT_EQ(services.unpack_calls, c.finished ? 1 : 0) << c.what;
        EXPECT_EQ(job.Failure().empty(), c.finished) << c.what;
        EXPECT_EQ(job.Refusal().empty(), c.finished) << c.what << ": " << job.Failure();
        // A package that did not finish leaves no downloaded file behind.
        EXPECT_FALSE(!c.finished && fs::exists(folder / "mod_tarn.zip")) << c.what;
    }
}

// Stands for a package unpacked while it downloaded: counts renames and discards.
class StagingServices : public ScriptedServices {
  public:
    std::deque<bool> commits;
    int commit_calls = 0;
    int discarded = 0;

    // Runs the scripted Transfer and hands back a staged unpack along with its outcome.
    StreamedTransfer TransferUnpacking(const std::string& url, const fs::path& file,
                                       const fs::path&, const TransferProgressFn& progress,
                                       const std::atomic<bool>& cancel,
                                       std::int64_t max_bytes) override {
        const TransferOutcome outcome = Transfer(url, file, progress, cancel, max_bytes);
        return {outcome, std::make_unique<Staged>(*this)};
    }

  private:
    // Commit takes its answer from the commits queue; a Staged destroyed without a commit counts
    // as one discard.
    class Staged : public StagedUnpack {
      public:
        explicit Staged(StagingServices& services) : services_(services) {}
        ~Staged() override { services_.discarded += committed_ ? 0 : 1; }
        UnpackOutcome Commit(const UnpackProgressFn&) override {
            committed_ = true;
            ++services_.commit_calls;
            const bool ok = !services_.commits.empty() && services_.commits.front();
            if (!services_.commits.empty())
                services_.commits.pop_front();
            return {ok, ok ? "" : "cannot rename", {}, {}};
        }

      private:
        StagingServices& services_;
        bool committed_ = false;
    };
};

// Files unpacked while downloading are put in place only once a published digest matched; a
// package unlike its digest keeps none, and a failed rename falls back to the downloaded file.
TEST(PackageJob, StagedFilesArePutInPlaceOnlyOnceTheDigestMatched) {
    const launcher::testing::ScratchFolder scratch("package_job_staged");
    const struct {
        const char* what;
        std::optional<PackageDigest> digest;
        std::deque<bool> commits;
        int commit_calls;
        int discarded;
        int unpack_calls;
        bool finished;
        bool streamed;
    } cases[] = {
        {"no digest", std::nullopt, {true}, 1, 0, 0, true, true},
        {"its sha256",
         PackageDigest{DigestKind::kSha256, kDataSha256},
         {true},
         1,
         0,
         0,
         true,
         true},
        {"another sha256",
         PackageDigest{DigestKind::kSha256, std::string(64, '0')},
         {},
         0,
         2,
         0,
         false,
         false},
        {"rename fails", std::nullopt, {false}, 1, 0, 1, true, false},
    };
    for (const auto& c : cases) {
        const fs::path folder = scratch / c.what;
        fs::create_directories(folder);
        StagingServices services;
        services.transfers = {TransferEnd::kComplete, TransferEnd::kComplete};
        services.unpacks = {true};
        services.commits = c.commits;
        TDownLoadFile job({"mod_tarn.zip", "u", c.digest}, folder);
        const std::atomic<bool> cancel{false};
        job.DownLoad(services, {}, cancel);
        EXPECT_EQ(job.Finish(), c.finished) << c.what;
        EXPECT_EQ(services.commit_calls, c.commit_calls) << c.what;
        EXPECT_EQ(services.discarded, c.discarded) << c.what;
        EXPECT_EQ(services.unpack_calls, c.unpack_calls) << c.what;
        EXPECT_EQ(job.UnpackedWhileDownloading(), c.streamed) << c.what;
    }
}

}  // namespace
}  // namespace launcher::update
