/*
 * Unpacks a ZIP package while it is still being transferred. A background thread reads the growing
 * file through a libarchive callback that waits for Grown, staging each regular file in a hidden
 * folder inside the destination. Finish stops the thread and returns a StagedPackage only when the
 * transfer completed, the stream reached its end and the central directory agrees; otherwise it
 * returns null. length_, ended_ and abandoned_ are shared under mutex_. The other members the
 * thread fills are read only after the thread is joined.
 */
#include "platform/archive/stream_unpack.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <system_error>

#include "core/common/error.hpp"
#include "platform/archive/entry_path.hpp"
#include "platform/archive/file_output.hpp"
#include "platform/archive/reader.hpp"

namespace launcher::platform {

namespace fs = std::filesystem;

StagingFolder::StagingFolder(fs::path path) : path_(std::move(path)) {
    // Leftovers of an earlier run are removed first; a failure throws filesystem_error, which the
    // StreamUnpack constructor catches.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

StagingFolder::~StagingFolder() {
    std::error_code ignored;
    // Files never moved out are deleted with the folder; errors are ignored.
    fs::remove_all(path_, ignored);
}

StagedPackage::StagedPackage(fs::path root, std::unique_ptr<StagingFolder> staging,
                             std::vector<StagedEntry> entries, std::vector<std::string> refused)
    : root_(std::move(root)),
      staging_(std::move(staging)),
      entries_(std::move(entries)),
      refused_(std::move(refused)) {}

UnpackReport StagedPackage::Commit(const std::function<void(std::int32_t)>& progress) {
    UnpackReport report;
    report.refused = refused_;
    try {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const StagedEntry& entry = entries_[i];
            const fs::path target = root_ / entry.relative;
            // Links on disk may have changed since the entry was read.
            if (!ResolvesInside(root_, target.parent_path())) {
                report.refused.push_back(entry.relative);
                continue;
            }
            if (entry.type == AE_IFDIR) {
                // Existing folders are accepted, and folders are not listed in `written`.
                fs::create_directories(target);
            } else {
                fs::create_directories(target.parent_path());
                MoveIntoPlace(entry.temporary, target, entry.permissions, entry.mtime);
                report.written.push_back(entry.relative);
            }
            if (progress)
                progress(static_cast<std::int32_t>((i + 1) * 100 / entries_.size()));
        }
    } catch (const IoError& error) {
        report.error = error.what();
    } catch (const fs::filesystem_error& error) {
        report.error = error.what();
    }
    return report;
}

StreamUnpack::StreamUnpack(fs::path package, fs::path destination, std::string zip_codepage,
                           const std::atomic<bool>* cancel)
    : package_(std::move(package)),
      zip_codepage_(std::move(zip_codepage)),
      cancel_(cancel),
      buffer_(1 << 20) {
    std::error_code error;
    fs::create_directories(destination, error);
    // ResolvesInside needs a canonical root. On failure no thread starts, settled_ stays false,
    // and Finish returns null.
    root_ = fs::canonical(destination, error);
    if (error)
        return;  // nothing is read; the package is unpacked from its file
    try {
        // For package x.zip the folder is ".x.zip.unpacking"; being inside the destination keeps
        // MoveIntoPlace's rename within one filesystem.
        staging_ = std::make_unique<StagingFolder>(
            root_ / ("." + package_.filename().string() + ".unpacking"));
    } catch (const fs::filesystem_error&) {
        return;
    }
    // The thread uses `this`; every path through the destructor joins it in Stop before the
    // members go away.
    thread_ = std::thread([this] {
        try {
            Read();
        } catch (const std::exception&) {
            // Not settled: the package is unpacked from its file.
        }
    });
}

StreamUnpack::~StreamUnpack() {
    // Abandoning makes a waiting NextBytes return -1, so the thread ends without waiting for more
    // data.
    Stop(true);
    if (fd_ >= 0)
        ::close(fd_);
}

void StreamUnpack::Stop(bool abandon) {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
        // Once abandoned, always abandoned; Stop(false) only ends the wait, so the reader drains
        // the bytes already written.
        abandoned_ = abandoned_ || abandon;
    }
    grown_.notify_all();
    // A second Stop, from the destructor after Finish, finds nothing to join and only sets the
    // flags.
    if (thread_.joinable())
        thread_.join();
}

void StreamUnpack::Grown(std::int64_t length) {
    {
        std::lock_guard lock(mutex_);
        // The length only grows, so a smaller report is ignored.
        length_ = std::max(length_, length);
    }
    grown_.notify_all();
}

long StreamUnpack::ReadCallback(archive*, void* self, const void** data) {
    return static_cast<StreamUnpack*>(self)->NextBytes(data);
}

// Blocks until the transfer has written bytes past what was read, or has ended.
long StreamUnpack::NextBytes(const void** data) {
    std::int64_t available = 0;
    {
        std::unique_lock lock(mutex_);
        grown_.wait(lock, [this] { return ended_ || length_ > position_; });
        // -1 is a read error to libarchive, which ends Read without settling.
        if (abandoned_)
            return -1;
        available = length_ - position_;
    }
    // Ended with nothing left: 0 tells libarchive the input is over.
    if (available <= 0)
        return 0;
    if (fd_ < 0)
        fd_ = ::open(package_.c_str(), O_RDONLY | O_CLOEXEC);
    const auto wanted = static_cast<std::size_t>(
        std::min<std::int64_t>(available, static_cast<std::int64_t>(buffer_.size())));
    // pread at position_ needs no shared file offset; a short or failed read (0 or less) ends the
    // stream as an error.
    const ssize_t read = fd_ < 0 ? -1 : ::pread(fd_, buffer_.data(), wanted, position_);
    if (read <= 0)
        return -1;
    position_ += read;
    *data = buffer_.data();
    return read;
}

void StreamUnpack::Read() {
    Utf8CtypeScope utf8;
    Reader reader(archive_read_new());
    if (!reader)
        return;
    // The streamable ZIP reader follows local headers in order without the central directory,
    // which MatchesDirectory checks afterwards; RAR is not streamed.
    archive_read_support_format_zip_streamable(reader.get());
    if (!zip_codepage_.empty())
        archive_read_set_format_option(reader.get(), "zip", "hdrcharset", zip_codepage_.c_str());
    if (archive_read_open(reader.get(), this, nullptr, &StreamUnpack::ReadCallback, nullptr) !=
        ARCHIVE_OK)
        return;
    for (std::size_t index = 0;; ++index) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) {
            // settled_ is read by Finish only after the join, which orders this write before that
            // read.
            settled_ = true;
            return;
        }
        // A failed Stage stops the whole stream, leaving it unsettled.
        if (status < ARCHIVE_WARN || !Stage(reader.get(), entry, index))
            return;
    }
}

// False when the stream cannot settle this entry.
bool StreamUnpack::Stage(archive* reader, archive_entry* entry, std::size_t index) {
    const std::string name = EntryName(entry);
    const mode_t type = archive_entry_filetype(entry);
    const bool file = type == AE_IFREG && archive_entry_hardlink(entry) == nullptr;
    // Empty names, links, hard links, other kinds and files of unknown size end the stream, since
    // it cannot settle them.
    if (name.empty() || (!file && type != AE_IFDIR) || (file && !archive_entry_size_is_set(entry)))
        return false;
    // Refused entries are recorded too, so names_[i] stays the i-th header and lines up with the
    // listing.
    names_.push_back(name);
    const auto relative = SafeEntryPath(name);
    if (!relative || !ResolvesInside(root_, root_ / fs::path(*relative).parent_path())) {
        refused_.push_back(name);
        // The refused entry's data is not read; the next header skips past it.
        return true;
    }
    if (fs::path(*relative).begin()->string() == staging_->Path().filename().string())
        return false;  // an entry inside the staging folder itself
    StagedEntry staged;
    staged.index = index;
    staged.relative = *relative;
    staged.type = type;
    if (file) {
        try {
            // Each staged file is named by its header index inside the staging folder; Keep leaves
            // it there.
            FileOutput output(staging_->Path() / std::to_string(index));
            // A cancel arrives as IoError and ends the stream.
            staged.size = CopyEntryData(reader, staged.relative, output, cancel_);
            staged.temporary = output.Keep();
        } catch (const IoError&) {
            return false;
        }
        // The bytes copied must equal the size in the header.
        if (staged.size != archive_entry_size(entry))
            return false;
    }
    entries_.push_back(std::move(staged));
    return true;
}

// The central directory, read as the whole-file unpacker reads it, lists the same entries in
// the same order with the same kinds and sizes; it gives the permissions and times to keep.
bool StreamUnpack::MatchesDirectory() {
    std::vector<ListedEntry> listed;
    try {
        listed = ListEntries(package_, zip_codepage_);
    } catch (const IoError&) {
        return false;
    }
    // The count includes refused entries, matching names_.
    if (listed.size() != names_.size())
        return false;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (listed[i].name != names_[i])
            return false;
    }
    for (StagedEntry& entry : entries_) {
        // entry.index is a header index, valid in `listed` because the names were just matched one
        // for one.
        const ListedEntry& match = listed[entry.index];
        if (match.type != entry.type || match.hardlink ||
            (entry.type == AE_IFREG && match.size != entry.size))
            return false;
        // These values from the listing are what Commit applies to each staged entry.
        entry.permissions = match.permissions;
        entry.mtime = match.mtime;
    }
    return true;
}

std::unique_ptr<StagedPackage> StreamUnpack::Finish(bool complete) {
    // A complete transfer lets the reader drain to the end; otherwise it is abandoned.
    Stop(!complete);
    // The central directory is read only after the stream has settled.
    if (!complete || !settled_ || !MatchesDirectory())
        return nullptr;
    // The staging folder moves into the package, so it outlives this object until the
    // StagedPackage is destroyed.
    return std::make_unique<StagedPackage>(root_, std::move(staging_), std::move(entries_),
                                           std::move(refused_));
}

}  // namespace launcher::platform
