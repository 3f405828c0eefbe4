// The manifest update of a client folder against a server held in memory: what is fetched,
// what is reused, and what a run cut short, a lying server or a full disk leave behind.
#include "core/update/manifest_update.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "core/update/manifest.hpp"
#include "core/update/manifest_make.hpp"
#include "core/update/upgrade_plan.hpp"
#include "core/update/manifest_journal.hpp"
#include "support/read_file.hpp"
#include "support/scratch_folder.hpp"

namespace launcher::update {
namespace {

namespace fs = std::filesystem;
using launcher::testing::ReadAll;
using launcher::testing::ScratchFolder;

// Block size for every manifest published here; offsets such as 5 * kBlock + 7 land inside block
// 5, which is bytes 20480 to 24575.
constexpr std::int64_t kBlock = 4096;
// Base address of the release: both the manifest document and each file's address are built on it,
// and the error checked in the third test names it.
const std::string kBase = "http://server/win/";

// Creates the parent folders first so nested paths such as data/big.pak can be written, and writes
// in binary so the bytes on disk are exactly the content given.
void Write(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// Gives the same bytes for the same seed, so a release rebuilt in a test matches the one served:
// each step advances a linear congruential state, and the char keeps the low 8 bits of the state
// shifted right by 16.
std::string Noise(std::size_t size, unsigned seed) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        text[i] = static_cast<char>(seed >> 16);
    }
    return text;
}

// Publishes a release from a folder, as the operator's tool does, and answers range requests
// from it in small pieces, counting requests and bytes.
class MemoryServer : public PackageServices {
  public:
    // Rebuilds both the manifest and the served files for every release, so a file dropped from
    // the release stops being served; each file is listed with kBlock-sized blocks and stored
    // under ManifestFileAddress(kBase, path), the same address FetchRange looks up.
    void Publish(const fs::path& release, const std::string& version) {
        Manifest manifest;
        manifest.version = version;
        manifest.block_size = kBlock;
        files_.clear();
        for (const ClientFile& file : ListClientFiles(release)) {
            manifest.files.push_back(ManifestEntry(file, kBlock));
            files_[ManifestFileAddress(kBase, file.path)] = ReadAll(file.full);
        }
        manifest_ = WriteManifest(manifest);
    }

    // Counts every call as one request, even a failed one; an unknown address fails with "404"
    // before any byte is sent, and substr stops at the end of the content, so the last block of
    // big.pak yields only its 100 bytes.
    TransferOutcome FetchRange(const std::string& url, std::int64_t first, std::int64_t length,
                               const RangeSink& sink, const std::atomic<bool>&) override {
        ++requests;
        const auto found = files_.find(url);
        if (found == files_.end())
            return {TransferEnd::kFailed, "404"};
        std::string bytes = found->second.substr(static_cast<std::size_t>(first),
                                                 static_cast<std::size_t>(length));
        // A corrupt offset is relative to the whole file, so it is moved to the range's start: 7 *
        // kBlock + 1 in a range starting at 7 * kBlock flips bytes[1].
        for (auto [at, flip] : corrupt) {
            if (at >= first && at < first + length)
                bytes[static_cast<std::size_t>(at - first)] ^= flip;
        }
        // Delivers the range in pieces of at most 1000 bytes, so a 4096-byte block arrives as
        // 1000, 1000, 1000, 1000 and 96.
        for (std::size_t at = 0; at < bytes.size(); at += 1000) {
            const std::size_t piece = std::min<std::size_t>(1000, bytes.size() - at);
            // The check runs before a piece is sent, so the total never passes cancel_after: with
            // cancel_after 9192 and 9000 already sent, the next 1000-byte piece would reach 10000,
            // so the run's flag is set and nothing more is sent.
            if (cancel_after >= 0 && bytes_sent + static_cast<std::int64_t>(piece) > cancel_after) {
                *cancel = true;
                return {TransferEnd::kFailed, "cancelled"};
            }
            bytes_sent += static_cast<std::int64_t>(piece);
            // A sink that returns false ends the transfer as refused; the pieces already taken
            // still count in bytes_sent.
            if (!sink(bytes.data() + at, piece))
                return {TransferEnd::kFailed, "refused"};
        }
        return {TransferEnd::kComplete, {}};
    }
    std::optional<std::string> FetchText(const std::string& url,
                                         const std::atomic<bool>&) override {
        // Only the manifest document at kBase is served, and only once Publish has run; before
        // that nothing is returned, which the last test uses as a server with no manifest.
        if (url == kBase + std::string(kManifestDocument) && !manifest_.empty())
            return manifest_;
        return std::nullopt;
    }
    // Fails every call, so a run here can only succeed through the manifest's ranges.
    TransferOutcome Transfer(const std::string&, const fs::path&, const TransferProgressFn&,
                             const std::atomic<bool>&, std::int64_t) override {
        return {TransferEnd::kFailed, "packages are not served here"};
    }
    UnpackOutcome Unpack(const fs::path&, const fs::path&, const UnpackProgressFn&,
                         const std::atomic<bool>&) override {
        return {};
    }
    std::string Describe(const fs::path&) override { return {}; }

    // Two files are fetched at once.
    std::atomic<int> requests{0};
    // Totals the bytes of every request in one run; Run resets it to zero, and cancel_after is
    // compared against it.
    std::atomic<std::int64_t> bytes_sent{0};
    std::map<std::int64_t, char> corrupt;  // byte offsets within any file, flipped when served
    std::int64_t cancel_after = -1;        // bytes, then the run is cancelled
    // Points at the fixture's cancel_ from construction on; it is written only when cancel_after
    // is reached.
    std::atomic<bool>* cancel = nullptr;

  private:
    // Keyed by the full address that FetchRange receives, and holding each file's whole content.
    std::map<std::string, std::string> files_;
    std::string manifest_;
};

// Each test starts from a release of four files: a short Game.exe, a big.pak of 11 blocks,
// small.txt, and an empty.dat that checks zero-length files.
class ManifestUpdate : public ::testing::Test {
  protected:
    ManifestUpdate() {
        server_.cancel = &cancel_;
        Write(release_ / "Game.exe", "game");
        // 10 * 4096 + 100 = 41060 bytes: ten full blocks and a 100-byte block 10.
        Write(release_ / "data/big.pak", Noise(10 * kBlock + 100, 1));
        Write(release_ / "data/small.txt", "small");
        Write(release_ / "empty.dat", "");
    }

    // Resets the counters and the cancel flag so each outcome and count belongs to this run alone;
    // the free-space callback returns the same value for any path it is asked about.
    ManifestOutcome Run(bool repair = false, std::optional<std::int64_t> free = std::nullopt) {
        server_.requests = 0;
        server_.bytes_sent = 0;
        cancel_ = false;
        ManifestRunSettings settings{client_, kBase, scratch_ / "digests", repair,
                                     [free](const fs::path&) { return free; }};
        // A published manifest should always give an outcome; if it does not, the failure is
        // recorded and a default outcome is returned, so the test goes on.
        std::optional<ManifestOutcome> outcome =
            RunManifestUpdate(settings, server_, shared_, cancel_);
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(ManifestOutcome{});
    }

    // Compares only the release's files, so the player's own files in the client are not checked
    // here.
    void ExpectClientMatchesRelease() {
        for (const ClientFile& file : ListClientFiles(release_))
            EXPECT_EQ(ReadAll(client_ / file.path), ReadAll(file.full)) << file.path;
    }

    ScratchFolder scratch_{"manifest_update"};
    fs::path release_ = scratch_ / "release";
    fs::path client_ = scratch_ / "client";
    MemoryServer server_;
    PipelineShared shared_;
    std::atomic<bool> cancel_{false};
};

// The first run installs all four files; the second must fetch just block 5 of big.pak and the new
// file.
TEST_F(ManifestUpdate, SecondReleaseFetchesOnlyChangedBlocksAndLeavesOtherFilesAlone) {
    server_.Publish(release_, "1.0");
    Write(client_ / "screenshots/mine.png", "player's own");
    const ManifestOutcome first = Run();
    EXPECT_TRUE(first.complete);
    EXPECT_EQ(first.files_installed, 4);
    ExpectClientMatchesRelease();

    std::string big = ReadAll(release_ / "data/big.pak");
    // Flipping byte 20487 changes block 5 alone, so blocks 0-4 and 6-10 keep their digests.
    big[5 * kBlock + 7] ^= 1;
    Write(release_ / "data/big.pak", big);
    Write(release_ / "data/new.txt", "new");
    server_.Publish(release_, "1.1");
    const ManifestOutcome second = Run();
    EXPECT_TRUE(second.complete) << (second.errors.empty() ? "" : second.errors[0]);
    EXPECT_EQ(second.files_installed, 2);
    // 4096 bytes for block 5 plus 3 for "new", in one request each.
    EXPECT_EQ(second.fetched_bytes, kBlock + 3);
    EXPECT_EQ(server_.requests, 2);
    // The old blocks of the changed file are known from when it was installed: nothing is read.
    EXPECT_EQ(second.files_read, 0);
    ExpectClientMatchesRelease();
    EXPECT_EQ(ReadAll(client_ / "screenshots/mine.png"), "player's own");
    EXPECT_EQ(ReadAll(client_ / std::string(kVersionDocument)), R"({"version":"1.1"})");
    EXPECT_FALSE(ManifestJournal::Exists(client_));
    // 4099 bytes are about 0.0039 MB, which the note prints with two decimals as 0.00.
    EXPECT_EQ(second.notes, std::vector<std::string>{"更新完成：2 个文件已更新，下载 0.00 MB"});

    const ManifestOutcome same = Run();  // the version copy says it is current
    EXPECT_EQ(server_.requests, 0);
    EXPECT_EQ(same.files_read, 0);
}

// The byte flipped at offset 100 lies in block 0, and the file's size and time are restored, so
// only a repair run that reads the file can find it; small.txt is removed outright.
TEST_F(ManifestUpdate, RepairReadsEveryFileAndFetchesOnlyWhatIsDamaged) {
    server_.Publish(release_, "1.0");
    Run();
    std::string big = ReadAll(client_ / "data/big.pak");
    big[100] ^= 1;
    // Same size and time: only reading the file shows the damage.
    const auto time = fs::last_write_time(client_ / "data/big.pak");
    Write(client_ / "data/big.pak", big);
    fs::last_write_time(client_ / "data/big.pak", time);
    fs::remove(client_ / "data/small.txt");
    const ManifestOutcome repaired = Run(true);
    // Reads the three release files still on disk; the removed one cannot be read.
    EXPECT_EQ(repaired.files_read, 3);
    // Block 0 of big.pak, 4096 bytes, plus the whole 5-byte small.txt.
    EXPECT_EQ(repaired.fetched_bytes, kBlock + 5);
    EXPECT_EQ(repaired.notes, std::vector<std::string>{"修复完成：2 个文件已修复，下载 0.00 MB"});
    ExpectClientMatchesRelease();
}

// A served block that differs from the manifest must fail the run and leave the client's old file
// and version document as they were; a later cancelled run must keep its progress in the journal.
TEST_F(ManifestUpdate, AWrongBlockIsNeverInstalledAndARunCutShortResumes) {
    server_.Publish(release_, "1.0");
    Write(client_ / "data/big.pak", "old content");
    // Flips bit 0x20 of byte 1 in block 7 of every file that is long enough, and only big.pak is.
    server_.corrupt[7 * kBlock + 1] = 0x20;
    const ManifestOutcome lied = Run();
    EXPECT_FALSE(lied.complete);
    ASSERT_EQ(lied.errors.size(), 1u);
    EXPECT_EQ(lied.errors[0], "更新失败：data/big.pak (block 7: " + kBase +
                                  ": the block differs from the manifest)");
    EXPECT_EQ(ReadAll(client_ / "data/big.pak"), "old content");
    EXPECT_FALSE(fs::exists(client_ / std::string(kVersionDocument)));

    server_.corrupt.clear();
    server_.cancel_after = 2 * kBlock + 1000;  // closed two blocks and a bit into the rest
    const ManifestOutcome cut = Run();
    EXPECT_FALSE(cut.complete);
    EXPECT_TRUE(cut.errors.empty());
    EXPECT_TRUE(ManifestJournal::Exists(client_));

    server_.cancel_after = -1;
    const ManifestOutcome resumed = Run();
    EXPECT_TRUE(resumed.complete);
    // Blocks 0-6 verified on the first run, 7 and 8 on the second: only 9 and 10 are left.
    EXPECT_EQ(resumed.fetched_bytes, kBlock + 100);
    ExpectClientMatchesRelease();
    // No partial file of big.pak remains once the resumed run completes.
    EXPECT_FALSE(fs::exists(client_ / "data/big.pak.part"));
}

// Too little free space must stop the run before any request; a file that cannot be written must
// fail alone while the others install.
TEST_F(ManifestUpdate, AFullDiskOrAnUnwritableFileFailsClearlyAndChangesNothingElse) {
    server_.Publish(release_, "1.0");
    Write(client_ / "data/small.txt", "old");
    const ManifestOutcome full = Run(false, 1000);
    ASSERT_EQ(full.errors.size(), 1u);
    // 1000 free bytes print as 0.00 MB; the release's files total 4 + 41060 + 5 + 0 = 41069 bytes,
    // close to the 0.04 MB asked.
    EXPECT_EQ(full.errors[0].rfind("磁盘空间不足：需要 0.04 MB，可用 0.00 MB", 0), 0u);
    EXPECT_EQ(server_.requests, 0);
    EXPECT_EQ(ReadAll(client_ / "data/small.txt"), "old");
    // Only the old small.txt is in the client: nothing was written.
    EXPECT_EQ(ListClientFiles(client_).size(), 1u);

    fs::remove(client_ / "data/small.txt");
    // A folder where small.txt belongs stops that file from being written, while the other three
    // files install.
    fs::create_directories(client_ / "data/small.txt/in the way");
    const ManifestOutcome blocked = Run();
    ASSERT_EQ(blocked.errors.size(), 1u);
    EXPECT_EQ(blocked.errors[0].rfind("更新失败：data/small.txt (", 0), 0u);
    EXPECT_EQ(blocked.files_installed, 3);
    // No version document is written while a file failed, so the next run tries again.
    EXPECT_FALSE(fs::exists(client_ / std::string(kVersionDocument)));
}

TEST_F(ManifestUpdate, NoManifestLeavesTheRunToThePackages) {
    // Neither a digests folder nor a free-space callback is set, and the server has no published
    // manifest, so FetchText finds nothing and the run gives no outcome.
    ManifestRunSettings settings{client_, kBase, {}, false, {}};
    EXPECT_FALSE(RunManifestUpdate(settings, server_, shared_, cancel_).has_value());
}

}  // namespace
}  // namespace launcher::update
