/*
 * Checks the files a release manifest names against the server that publishes them, and records
 * each fault in the CheckReport. PublishedFiles first sends a HEAD request per file and keeps
 * those that answer with the manifest's size, or with no size. It then either streams every block
 * of each kept file or fetches a small fixed sample of single blocks. All requests go through one
 * Http with a shared connection pool. Each range fetch feeds a BlockStream, which hashes the bytes
 * block by block against the manifest's block digests and also hashes the whole file.
 */
#include "published_manifest.hpp"

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/update/block_digests.hpp"
#include "platform/http/http.hpp"

namespace launcherctl {

namespace {

namespace update = launcher::update;
using launcher::platform::Http;
using launcher::platform::HttpResult;

// Enough to catch a publication that went wrong as a whole, in a few block transfers.
constexpr std::int64_t kSampleBlocks = 8;

// One file's bytes from a block boundary on, each block compared with the manifest as it is
// complete; only one block's digest is ever held.
class BlockStream {
  public:
    // `first` is the block the fetched range starts at; the stream assumes bytes arrive from that
    // block's first byte, so index_ and offset_ stay aligned with the manifest's block digests.
    BlockStream(const update::ManifestFile& file, std::int64_t block_size, std::int64_t first)
        : file_(file), block_size_(block_size), index_(first) {}

    // Splits each chunk at block boundaries while whole_ gets it unsplit: with block size 4,
    // offset_ 3 and a 6-byte chunk, 1 byte ends the current block, 4 fill the next, and 1 starts a
    // third.
    void Add(const char* data, std::size_t size) {
        whole_.Add(data, size);
        while (size > 0) {
            const auto take =
                static_cast<std::size_t>(std::min<std::int64_t>(BlockEnd() - offset_,
                                                                static_cast<std::int64_t>(size)));
            block_->Add(data, take);
            offset_ += static_cast<std::int64_t>(take);
            data += take;
            size -= take;
            // The last block is shorter, and BlockEnd makes it end at the file's size, so it is
            // judged as soon as its final byte arrives.
            if (offset_ == BlockEnd())
                EndBlock();
        }
    }

    struct Damage {
        std::int64_t index;
        std::string sha256;
    };
    const std::vector<Damage>& Damaged() const { return damaged_; }
    std::int64_t BlocksDone() const { return done_; }
    // The whole file's sha256: only meaningful when the stream began at block 0 and ran to the
    // end.
    update::Digest Whole() { return whole_.Finish(); }

  private:
    // Length of the current block: a full block except for the last, which holds the remainder;
    // size 10, block 4, index 2 gives min(10 - 8, 4) = 2.
    std::int64_t BlockEnd() const {
        return std::min(file_.size - index_ * block_size_, block_size_);
    }
    // Finishing the hasher consumes it, so emplace builds a fresh one for the next block; the hex
    // digest is kept only for blocks that differ from the manifest.
    void EndBlock() {
        const update::Digest found = block_->Finish();
        if (found != file_.blocks[static_cast<std::size_t>(index_)])
            damaged_.push_back({index_, update::HexOf(found)});
        ++index_;
        ++done_;
        offset_ = 0;
        block_.emplace();
    }

    const update::ManifestFile& file_;
    const std::int64_t block_size_;
    std::int64_t index_;       // the block being received
    std::int64_t offset_ = 0;  // bytes of it received
    // Counts completed blocks only, so a block cut short by a failed transfer is neither counted
    // nor judged.
    std::int64_t done_ = 0;
    std::optional<update::Sha256> block_{std::in_place};
    update::Sha256 whole_;
    std::vector<Damage> damaged_;
};

// Inclusive end, as in an HTTP range: first 8 and length 4 give "bytes 8-11".
std::string ByteSpan(std::int64_t first, std::int64_t length) {
    return "bytes " + std::to_string(first) + "-" + std::to_string(first + length - 1);
}

// Holds references to the manifest, the address and the report, so these must outlive it; Present
// hands out pointers into manifest_.files.
class PublishedFiles {
  public:
    PublishedFiles(const update::Manifest& manifest, const std::string& win_url,
                   CheckReport& report)
        : manifest_(manifest), win_url_(win_url), report_(report), http_(PooledOptions()) {}

    // The files present with the size the manifest names, or a size the server does not tell.
    std::vector<const update::ManifestFile*> Present() {
        // Keeps manifest order, so Sample's global block numbering follows the manifest.
        std::vector<const update::ManifestFile*> present;
        for (const update::ManifestFile& file : manifest_.files) {
            if (IsPresent(file))
                present.push_back(&file);
        }
        return present;
    }

    void Sample(const std::vector<const update::ManifestFile*>& files) {
        // Block indices are counted over the present files' blocks laid end to end, so the picks
        // depend only on those files' block counts and are the same on every run.
        std::int64_t total = 0;
        for (const update::ManifestFile* file : files)
            total += BlockCount(*file);
        // Spread evenly over all the files' blocks in order, the first and the last among them.
        const std::int64_t picks = std::min(kSampleBlocks, total);
        std::set<std::int64_t> chosen;
        for (std::int64_t i = 0; i < picks; ++i)
            chosen.insert(picks > 1 ? i * (total - 1) / (picks - 1) : 0);
        std::int64_t before = 0;
        for (const update::ManifestFile* file : files) {
            const std::int64_t count = BlockCount(*file);
            // lower_bound finds the first chosen index inside this file; subtracting `before`
            // turns it into the file's own block number. Each chosen block is fetched as its own
            // one-block range.
            for (auto at = chosen.lower_bound(before); at != chosen.end() && *at < before + count;
                 ++at)
                Stream(*file, *at - before, 1);
            before += count;
        }
    }

    void Every(const std::vector<const update::ManifestFile*>& files) {
        for (const update::ManifestFile* file : files) {
            // Stream returns a whole digest only when every block matched, so a whole-file
            // mismatch is reported only where the block checks found nothing.
            if (const auto whole = Stream(*file, 0, BlockCount(*file));
                whole && *whole != file->sha256)
                report_.Error(Address(*file), "has sha256 " + update::HexOf(*whole) +
                                                  ", not the manifest's " +
                                                  update::HexOf(file->sha256) +
                                                  ": launchers refuse it");
        }
    }

    std::int64_t BlocksChecked() const { return blocks_checked_; }

  private:
    // The shared pool lets every HEAD and range request reuse the same connections.
    static launcher::platform::HttpOptions PooledOptions() {
        launcher::platform::HttpOptions options;
        options.connections = std::make_shared<launcher::platform::ConnectionPool>();
        return options;
    }

    std::string Address(const update::ManifestFile& file) const {
        return update::ManifestFileAddress(win_url_, file.path);
    }
    std::int64_t BlockCount(const update::ManifestFile& file) const {
        return update::BlockCount(file.size, manifest_.block_size);
    }

    // A failed request or a different announced size excludes the file from block checks. A
    // missing Content-Length is only a warning, and the file stays in.
    bool IsPresent(const update::ManifestFile& file) {
        const HttpResult result = http_.Head(Address(file));
        if (!result.Ok()) {
            report_.Error(Address(file), "cannot be fetched: " + result.FailureText() +
                                             ": launchers cannot install it");
            return false;
        }
        const auto size = result.ContentLength();
        if (!size) {
            report_.Warn(Address(file), "its server announces no size to compare with the "
                                        "manifest's " + std::to_string(file.size) + " bytes");
        } else if (*size != file.size) {
            report_.Error(Address(file), "has " + std::to_string(*size) + " bytes, not the "
                                         "manifest's " + std::to_string(file.size) +
                                             ": launchers refuse it");
            return false;
        }
        return true;
    }

    // Fetches `count` blocks from block `first` in one range, never past the manifest's size,
    // and reports each damaged block. The whole file's sha256 when the range was all of it.
    std::optional<update::Digest> Stream(const update::ManifestFile& file, std::int64_t first,
                                      std::int64_t count) {
        // Block size 4, file size 10, first 2 and count 1 give from 8 and length min(10, 12) - 8 =
        // 2. A start at or past the end, or an empty file, gives length 0 or less and fetches
        // nothing.
        const std::int64_t from = first * manifest_.block_size;
        const std::int64_t length =
            std::min(file.size, (first + count) * manifest_.block_size) - from;
        if (length <= 0)
            return std::nullopt;
        BlockStream stream(file, manifest_.block_size, first);
        const HttpResult result =
            http_.GetRange(Address(file), from, length, [&](const char* data, std::size_t size) {
                stream.Add(data, size);
                return true;
            });
        // Blocks completed before a failed transfer are still counted and judged, so their damage
        // is reported as well as the failure.
        blocks_checked_ += stream.BlocksDone();
        for (const BlockStream::Damage& damage : stream.Damaged()) {
            const std::int64_t at = damage.index * manifest_.block_size;
            report_.Error(Address(file),
                          "block " + std::to_string(damage.index) + " (" +
                              ByteSpan(at, std::min(manifest_.block_size, file.size - at)) +
                              ") has sha256 " + damage.sha256 + ", not the manifest's " +
                              update::HexOf(file.blocks[static_cast<std::size_t>(damage.index)]) +
                              ": launchers refuse it");
        }
        if (!result.Ok()) {
            report_.Error(Address(file), ByteSpan(from, length) + " cannot be fetched: " +
                                             result.FailureText() +
                                             ": launchers cannot install it");
            return std::nullopt;
        }
        // The whole digest is returned only for an undamaged range covering the entire file; a
        // sample or partial range yields nothing for Every to compare.
        if (!stream.Damaged().empty() || from != 0 || length != file.size)
            return std::nullopt;
        return stream.Whole();
    }

    const update::Manifest& manifest_;
    const std::string& win_url_;
    CheckReport& report_;
    Http http_;
    std::int64_t blocks_checked_ = 0;
};

}  // namespace

// `base` serves as the address every file is resolved against. The summary names the manifest's
// own address when no manifest_url is given, and otherwise the manifest and the mirror checked.
void CheckManifestFiles(const update::Manifest& manifest, const std::string& base,
                        BlockCheck blocks, CheckReport& report, const std::string& manifest_url) {
    PublishedFiles files(manifest, base, report);
    const std::vector<const update::ManifestFile*> present = files.Present();
    if (blocks == BlockCheck::kEvery)
        files.Every(present);
    else
        files.Sample(present);
    std::cout << "checked the " << manifest.files.size() << " files of "
              << (manifest_url.empty() ? base + std::string(update::kManifestDocument)
                                       : manifest_url + " on its mirror " + base)
              << ": " << present.size() << " present with their size, " << files.BlocksChecked()
              << " blocks checked" << (blocks == BlockCheck::kEvery ? " (all)" : " (a sample)")
              << "\n";
}

}  // namespace launcherctl
