#include "core/update/manifest_install.hpp"

#include <fstream>
#include <system_error>
#include <vector>

#include "core/update/file_digest.hpp"

namespace launcher::update {

namespace fs = std::filesystem;

namespace {

class FileBuilder {
  public:
    FileBuilder(const InstallContext& context, const FilePlan& plan)
        : context_(context),
          manifest_(context.manifest),
          file_(*plan.file),
          blocks_(plan.blocks),
          target_(ClientPath(context.folder, file_.path)),
          part_(target_.string() + std::string(kPartSuffix)) {}

    std::optional<std::string> Build() {
        if (auto failure = OpenPart())
            return failure;
        CopyLocalBlocks();
        for (std::size_t first = 0; first < blocks_.size();) {
            std::size_t end = first;
            while (end < blocks_.size() && blocks_[end].origin == BlockOrigin::kFetch)
                ++end;
            if (end > first) {
                if (auto failure = FetchRun(first, end))
                    return failure;
            }
            first = end + 1;
        }
        part_stream_.close();
        if (!part_stream_)
            return "cannot write " + part_.string();
        return Commit();
    }

  private:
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

    // A block copied from the old file is checked like a fetched one: the file may have
    // changed since it was digested. One that no longer matches is fetched instead.
    void CopyLocalBlocks() {
        std::ifstream old(target_, std::ios::binary);
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            if (blocks_[i].origin != BlockOrigin::kLocal)
                continue;
            const auto index = static_cast<std::int64_t>(i);
            std::vector<char> data(static_cast<std::size_t>(BlockLength(manifest_, file_, index)));
            old.clear();
            old.seekg(blocks_[i].local_offset);
            old.read(data.data(), static_cast<std::streamsize>(data.size()));
            if (old.gcount() == static_cast<std::streamsize>(data.size()) &&
                Sha256Hex(data.data(), data.size()) == file_.blocks[i]) {
                WriteBlock(index, data);
            } else {
                blocks_[i].origin = BlockOrigin::kFetch;
            }
        }
    }

    void WriteBlock(std::int64_t index, const std::vector<char>& data) {
        part_stream_.seekp(BlockOffset(manifest_, index));
        part_stream_.write(data.data(), static_cast<std::streamsize>(data.size()));
    }

    // Blocks [first, end) in one range request; each is checked as soon as it is whole.
    std::optional<std::string> FetchRun(std::size_t first, std::size_t end) {
        const auto first_index = static_cast<std::int64_t>(first);
        const std::int64_t start = BlockOffset(manifest_, first_index);
        const std::int64_t length =
            BlockOffset(manifest_, static_cast<std::int64_t>(end) - 1) - start +
            BlockLength(manifest_, file_, static_cast<std::int64_t>(end) - 1);
        std::int64_t index = first_index;
        std::vector<char> block;
        std::optional<std::string> failure;
        const RangeSink sink = [&](const char* data, std::size_t size) {
            while (size > 0 && !failure) {
                const auto wanted =
                    static_cast<std::size_t>(BlockLength(manifest_, file_, index)) - block.size();
                const std::size_t take = std::min(wanted, size);
                block.insert(block.end(), data, data + take);
                data += take;
                size -= take;
                if (take == wanted)
                    failure = AcceptBlock(index++, block);
            }
            return !failure;
        };
        const std::string address = ManifestFileAddress(context_.base_url, file_.path);
        const TransferOutcome outcome =
            context_.services.FetchRange(address, start, length, sink, context_.cancel);
        if (failure)
            return failure;
        if (outcome.end != TransferEnd::kComplete || index != static_cast<std::int64_t>(end))
            return outcome.error.empty() ? "the transfer ended early" : outcome.error;
        return std::nullopt;
    }

    std::optional<std::string> AcceptBlock(std::int64_t index, std::vector<char>& block) {
        if (Sha256Hex(block.data(), block.size()) != file_.blocks[static_cast<std::size_t>(index)])
            return "block " + std::to_string(index) + " differs from the manifest";
        WriteBlock(index, block);
        part_stream_.flush();
        if (!part_stream_)
            return "cannot write " + part_.string();
        context_.journal.BlockVerified(file_.path, index);
        if (context_.fetched)
            context_.fetched(static_cast<std::int64_t>(block.size()));
        block.clear();
        return std::nullopt;
    }

    // The blocks were checked as they were written; the whole digest covers the file as it
    // is on disk, before it replaces the player's.
    std::optional<std::string> Commit() {
        std::error_code error;
        const auto size = fs::file_size(part_, error);
        const std::optional<std::string> sha256 = FileDigestHex(part_, DigestKind::kSha256);
        if (error || static_cast<std::int64_t>(size) != file_.size || sha256 != file_.sha256) {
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
};

}  // namespace

fs::path ClientPath(const fs::path& folder, const std::string& path) {
    return folder / fs::path(std::u8string(path.begin(), path.end()));
}

std::optional<std::string> InstallFile(const InstallContext& context, const FilePlan& plan) {
    try {
        return FileBuilder(context, plan).Build();
    } catch (const std::exception& error) {
        return error.what();
    }
}

}  // namespace launcher::update
