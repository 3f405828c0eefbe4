#include "core/update/manifest_install.hpp"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/common/parallel.hpp"

namespace launcher::update {

namespace fs = std::filesystem;

namespace {

// A long run of missing blocks is fetched as ranges of about this size over several
// connections at once: one slow connection no longer paces the whole file, and a range that
// fails costs only itself.
constexpr std::int64_t kRangeBytes = 4 << 20;
constexpr std::size_t kRangesAtOnce = 4;

class FileBuilder {
  public:
    FileBuilder(const InstallContext& context, const FilePlan& plan)
        : context_(context),
          manifest_(context.manifest),
          file_(*plan.file),
          blocks_(plan.blocks),
          target_(ClientPath(context.folder, file_.path)),
          part_(target_.string() + std::string(kPartSuffix)),
          whole_is_block_(file_.blocks.size() == 1 && file_.blocks.front() == file_.sha256) {}

    // Block by block in order, so the whole file's digest is taken from the bytes as they are
    // written; only the blocks of ranges fetched at once are read back for it.
    std::optional<std::string> Build() {
        if (auto failure = OpenPart())
            return failure;
        // Only when a block is taken from it: an old file still open when the rename replaces
        // it is freed by the last close, which costs far more than freeing it in the rename.
        if (std::any_of(blocks_.begin(), blocks_.end(), [](const BlockSource& block) {
                return block.origin == BlockOrigin::kLocal;
            }))
            old_.open(target_, std::ios::binary);
        for (std::size_t index = 0; index < blocks_.size();) {
            if (context_.cancel)
                return "cancelled";
            if (blocks_[index].origin == BlockOrigin::kFetch) {
                std::size_t end = index;
                while (end < blocks_.size() && blocks_[end].origin == BlockOrigin::kFetch)
                    ++end;
                if (auto failure = FetchRun(index, end))
                    return failure;
                CatchUpWhole(end);
                index = end;
            } else if (KeepBlock(index)) {
                ++index;
            }
        }
        part_stream_.close();
        if (!part_stream_)
            return "cannot write " + part_.string();
        return Commit();
    }

    std::optional<std::string> OpenPart() {
        std::error_code error;
        fs::create_directories(target_.parent_path(), error);
        bool resume = false;
        for (const BlockSource& block : blocks_)
            resume = resume || block.origin == BlockOrigin::kPart;
        if (!resume || !fs::is_regular_file(part_, error)) {
            for (BlockSource& block : blocks_) {
                if (block.origin == BlockOrigin::kPart)
                    block.origin = BlockOrigin::kFetch;
            }
            context_.journal.PartStarted(file_.path);
            std::ofstream(part_, std::ios::binary | std::ios::trunc);
        }
        fs::resize_file(part_, static_cast<std::uintmax_t>(file_.size), error);
        part_stream_.open(part_, std::ios::binary | std::ios::in | std::ios::out);
        if (error || !part_stream_)
            return "cannot write " + part_.string();
        return std::nullopt;
    }

    // A block of the old file, or of the temporary file a cut-short run left, is checked like a
    // fetched one: either may have changed since. One that no longer matches is fetched instead.
    bool KeepBlock(std::size_t index) {
        BlockSource& source = blocks_[index];
        const auto block = static_cast<std::int64_t>(index);
        const bool from_part = source.origin == BlockOrigin::kPart;
        std::istream& in = from_part ? static_cast<std::istream&>(part_stream_) : old_;
        data_.resize(static_cast<std::size_t>(BlockLength(manifest_, file_, block)));
        in.clear();
        in.seekg(from_part ? BlockOffset(manifest_, block) : source.local_offset);
        in.read(data_.data(), static_cast<std::streamsize>(data_.size()));
        const bool whole_block = in.gcount() == static_cast<std::streamsize>(data_.size());
        in.clear();  // a short read must not leave the temporary file refusing writes
        if (!whole_block || Sha256Of(data_.data(), data_.size()) != file_.blocks[index]) {
            source.origin = BlockOrigin::kFetch;
            return false;
        }
        const std::lock_guard lock(mutex_);
        if (!from_part)
            WriteAt(BlockOffset(manifest_, block), data_.data(), data_.size());
        AddToWhole(block, 0, data_.data(), data_.size());
        return true;
    }

    void WriteAt(std::int64_t offset, const char* data, std::size_t size) {
        part_stream_.seekp(offset);
        part_stream_.write(data, static_cast<std::streamsize>(size));
    }

    // Blocks [first, end) as ranges of about kRangeBytes, several at once; the first failure
    // in block order is the file's.
    std::optional<std::string> FetchRun(std::size_t first, std::size_t end) {
        const std::size_t range_blocks =
            static_cast<std::size_t>(std::max<std::int64_t>(1, kRangeBytes / manifest_.block_size));
        const std::size_t ranges = (end - first + range_blocks - 1) / range_blocks;
        std::vector<std::optional<std::string>> failures(ranges);
        std::atomic<bool> failed{false};
        ForEachIndex(
            ranges, kRangesAtOnce,
            [&](std::size_t range, std::size_t) {
                const std::size_t from = first + range * range_blocks;
                failures[range] = FetchPiece(from, std::min(end, from + range_blocks));
                failed = failed || failures[range].has_value();
            },
            [&] { return failed || context_.cancel; });
        for (std::optional<std::string>& failure : failures) {
            if (failure)
                return failure;
        }
        if (context_.cancel)
            return "cancelled";
        return std::nullopt;
    }

    // Blocks [first, end), one range request per mirror tried; a mirror that fails goes on
    // from the first block it did not deliver verified.
    std::optional<std::string> FetchPiece(std::size_t first, std::size_t end) {
        auto index = static_cast<std::int64_t>(first);
        const PieceAttempt attempt = [&](std::size_t mirror, std::int64_t& bytes) {
            return FetchBlocks(context_.mirrors.Base(mirror), index, static_cast<std::int64_t>(end),
                               bytes);
        };
        if (auto failure = FromMirrors(context_.mirrors, attempt, context_.cancel))
            return "block " + std::to_string(index) + ": " + *failure;
        return std::nullopt;
    }

    // Blocks [index, end) from one mirror in one request. The bytes go into the temporary file
    // and the digests as they arrive, and each block is checked as soon as it is whole: only
    // then does it count. `index` moves past every block accepted.
    std::optional<std::string> FetchBlocks(const std::string& base, std::int64_t& index,
                                           std::int64_t end, std::int64_t& bytes) {
        const std::int64_t start = BlockOffset(manifest_, index);
        const std::int64_t length =
            BlockOffset(manifest_, end - 1) - start + BlockLength(manifest_, file_, end - 1);
        std::optional<Sha256> block;
        std::int64_t received = 0;  // of block `index`
        std::optional<std::string> failure;
        const RangeSink sink = [&](const char* data, std::size_t size) {
            while (size > 0 && !failure) {
                if (received == 0)
                    block.emplace();
                const std::int64_t block_length = BlockLength(manifest_, file_, index);
                const auto take = static_cast<std::size_t>(
                    std::min<std::int64_t>(block_length - received, static_cast<std::int64_t>(size)));
                block->Add(data, take);
                failure = Place(index, received, data, take);
                data += take;
                size -= take;
                received += static_cast<std::int64_t>(take);
                if (!failure && received == block_length) {
                    bytes += block_length;
                    failure = AcceptBlock(index, block->Finish(), block_length);
                    received = 0;
                    if (!failure)
                        ++index;
                }
            }
            return !failure;
        };
        const std::string address = ManifestFileAddress(base, file_.path);
        const TransferOutcome outcome =
            context_.services.FetchRange(address, start, length, sink, context_.cancel);
        if (failure)
            return failure;
        if (outcome.end != TransferEnd::kComplete || index != end)
            return outcome.error.empty() ? "the transfer ended early" : outcome.error;
        return std::nullopt;
    }

    // Bytes of block `index` from `offset` within it, not yet checked.
    std::optional<std::string> Place(std::int64_t index, std::int64_t offset, const char* data,
                                     std::size_t size) {
        const std::lock_guard lock(mutex_);
        WriteAt(BlockOffset(manifest_, index) + offset, data, size);
        AddToWhole(index, offset, data, size);
        if (!part_stream_)
            return "cannot write " + part_.string();
        return std::nullopt;
    }

    std::optional<std::string> AcceptBlock(std::int64_t index, const Digest& digest,
                                           std::int64_t length) {
        {
            const std::lock_guard lock(mutex_);
            if (digest != file_.blocks[static_cast<std::size_t>(index)]) {
                if (whole_blocks_ > index || (whole_blocks_ == index && whole_offset_ > 0))
                    RestartWhole();  // it took bytes that are not the file's
                return "the block differs from the manifest";
            }
            part_stream_.flush();
            if (!part_stream_)
                return "cannot write " + part_.string();
        }
        context_.journal.BlockVerified(file_.path, index);
        if (context_.fetched)
            context_.fetched(length);
        return std::nullopt;
    }

    // Most files of a client are one block: that block's digest, checked already, is the whole
    // file's, and hashing the same bytes twice would double the work for them. Bytes of a
    // block placed out of order are taken later, read back.
    void AddToWhole(std::int64_t index, std::int64_t offset, const char* data, std::size_t size) {
        if (whole_is_block_ || index != whole_blocks_ || offset != whole_offset_)
            return;
        whole_->Add(data, size);
        whole_offset_ += static_cast<std::int64_t>(size);
        if (whole_offset_ == BlockLength(manifest_, file_, index)) {
            ++whole_blocks_;
            whole_offset_ = 0;
        }
    }

    void RestartWhole() {
        whole_.emplace();
        whole_blocks_ = 0;
        whole_offset_ = 0;
    }

    // Takes the blocks before `end` that were placed out of order, read back.
    void CatchUpWhole(std::size_t end) {
        const std::lock_guard lock(mutex_);
        if (whole_offset_ != 0)
            RestartWhole();  // a block cut short left part of itself in the digest
        while (!whole_is_block_ && whole_blocks_ < static_cast<std::int64_t>(end)) {
            const std::int64_t index = whole_blocks_;
            data_.resize(static_cast<std::size_t>(BlockLength(manifest_, file_, index)));
            part_stream_.seekg(BlockOffset(manifest_, index));
            part_stream_.read(data_.data(), static_cast<std::streamsize>(data_.size()));
            if (part_stream_.gcount() != static_cast<std::streamsize>(data_.size()))
                return;  // the whole digest will not match: the file is refused
            AddToWhole(index, 0, data_.data(), data_.size());
        }
    }

    // Each block was checked as it was written; the whole digest, of every byte written in
    // order, is checked before the file replaces the player's.
    std::optional<std::string> Commit() {
        std::error_code error;
        const auto size = fs::file_size(part_, error);
        const bool whole = whole_is_block_ || whole_->Finish() == file_.sha256;
        if (error || static_cast<std::int64_t>(size) != file_.size || !whole) {
            fs::remove(part_, error);
            context_.journal.PartStarted(file_.path);
            return "its sha256 differs from the manifest";
        }
        fs::rename(part_, target_, error);
        if (error)
            return "cannot replace it: " + error.message();
        if (const std::optional<FileStamp> stamp = StampOf(target_)) {
            context_.journal.FileInstalled(file_.path, *stamp);
            context_.cache.Remember(file_.path, *stamp, manifest_.block_size,
                                    {file_.size, file_.sha256, file_.blocks});
        }
        return std::nullopt;
    }

    const InstallContext& context_;
    const Manifest& manifest_;
    const ManifestFile& file_;
    std::vector<BlockSource> blocks_;
    fs::path target_;
    fs::path part_;
    std::fstream part_stream_;
    std::ifstream old_;
    std::vector<char> data_;
    const bool whole_is_block_;
    std::mutex mutex_;  // ranges fetched at once write the temporary file
    std::optional<Sha256> whole_{std::in_place};
    std::int64_t whole_blocks_ = 0;  // blocks taken into `whole_`, in order
    std::int64_t whole_offset_ = 0;  // bytes of the next block taken into it
};

}  // namespace

std::optional<std::string> InstallFile(const InstallContext& context, const FilePlan& plan) {
    try {
        return FileBuilder(context, plan).Build();
    } catch (const std::exception& error) {
        return error.what();
    }
}

}  // namespace launcher::update
