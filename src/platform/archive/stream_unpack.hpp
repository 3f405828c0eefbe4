#pragma once
// Unpacking a ZIP package while it downloads. The transfer appends to the package file and
// reports its length; a second thread reads the entries from their local headers as the bytes
// arrive and writes each file under a temporary name in a staging folder inside the
// destination. Once the whole file is there, every entry is checked against the archive's
// central directory, and only a package that passed may be renamed into place. What the stream
// cannot settle (an entry whose sizes follow its data, a name the code page cannot read, a link,
// a transfer cut short, an entry the directory describes otherwise) leaves nothing behind: the
// caller unpacks the downloaded file instead.

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/archive/archive.hpp"

struct archive;
struct archive_entry;

namespace launcher::platform {

// The staging folder of one package: removed with everything in it when released.
class StagingFolder {
  public:
    // Replaces any leftover of an earlier run that ended abruptly. Throws on failure.
    explicit StagingFolder(std::filesystem::path path);
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder();

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// An unpacked entry waiting for its rename.
struct StagedEntry {
    std::size_t index = 0;             // entry number in the archive, from 0
    std::string relative;              // its place below the destination
    mode_t type = 0;                   // AE_IFREG or AE_IFDIR
    std::filesystem::path temporary;   // files: the written bytes
    std::int64_t size = 0;             // files: bytes written
    mode_t permissions = 0;            // from the central directory
    std::optional<std::time_t> mtime;  // from the central directory
};

// A package checked against its central directory, its files still under temporary names;
// destroying it removes whatever was not renamed.
class StagedPackage {
  public:
    StagedPackage(std::filesystem::path root, std::unique_ptr<StagingFolder> staging,
                  std::vector<StagedEntry> entries, std::vector<std::string> refused);
    // Renames every file into place in archive order, recreating folders; `progress` is told
    // the percent done.
    UnpackReport Commit(const std::function<void(std::int32_t)>& progress);

  private:
    std::filesystem::path root_;
    std::unique_ptr<StagingFolder> staging_;
    std::vector<StagedEntry> entries_;
    std::vector<std::string> refused_;
};

class StreamUnpack {
  public:
    // Starts reading `package` as it grows; entries go below `destination` (created when
    // missing). `cancel` is checked between data blocks.
    StreamUnpack(std::filesystem::path package, std::filesystem::path destination,
                 std::string zip_codepage, const std::atomic<bool>* cancel);
    StreamUnpack(const StreamUnpack&) = delete;
    StreamUnpack& operator=(const StreamUnpack&) = delete;
    // Stops the reading thread; nothing staged stays.
    ~StreamUnpack();

    // From the transfer: the package file now holds `length` bytes, readable by another
    // descriptor.
    void Grown(std::int64_t length);
    // The transfer ended, `complete` when the whole package arrived. Waits for the reading
    // thread; the package when every entry was settled, otherwise nothing.
    std::unique_ptr<StagedPackage> Finish(bool complete);

  private:
    void Read();
    bool Stage(archive* reader, archive_entry* entry, std::size_t index);
    bool MatchesDirectory();
    static long ReadCallback(archive*, void* self, const void** data);
    long NextBytes(const void** data);
    void Stop(bool abandon);

    std::filesystem::path package_;
    std::filesystem::path root_;
    std::string zip_codepage_;
    const std::atomic<bool>* cancel_;
    std::unique_ptr<StagingFolder> staging_;
    std::vector<std::string> names_;  // of every entry read, in order
    std::vector<StagedEntry> entries_;
    std::vector<std::string> refused_;
    bool settled_ = false;  // the reading thread reached the central directory

    std::mutex mutex_;
    std::condition_variable grown_;
    std::int64_t length_ = 0;
    bool ended_ = false;
    bool abandoned_ = false;
    int fd_ = -1;
    std::int64_t position_ = 0;
    std::vector<char> buffer_;
    std::thread thread_;
};

}  // namespace launcher::platform
