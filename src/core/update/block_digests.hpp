#pragma once
// Block digests of files on disk, and the cache that spares re-reading a file whose size and
// modification time have not changed since it was last digested.

#include <openssl/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/update/digest.hpp"

namespace launcher::update {

struct FileDigests {
    std::int64_t size = 0;
    std::optional<Digest> sha256;  // of the whole file; nothing when only blocks were digested
    std::vector<Digest> blocks;    // of each block of `block_size` bytes, the last short
};

enum class WholeDigest { kWith, kWithout };

// Reads the file once. Nothing when it cannot be read or `cancel` was set. Comparing a file
// with a manifest needs only its blocks: leaving the whole digest out halves the hashing.
std::optional<FileDigests> DigestFile(const std::filesystem::path& file, std::int64_t block_size,
                                      WholeDigest whole, const std::atomic<bool>* cancel = nullptr);

// The sha256 of bytes that arrive in pieces, so a large file never needs to be held whole.
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Add(const char* data, std::size_t size);
    // Once only.
    Digest Finish();
    std::string Hex() { return HexOf(Finish()); }

  private:
    EVP_MD_CTX* context_;
};

// The sha256 of a piece of memory.
Digest Sha256Of(const char* data, std::size_t size);
// The same, lower-case hexadecimal.
std::string Sha256Hex(const char* data, std::size_t size);

// What identifies a file's content without reading it: its size and modification time.
struct FileStamp {
    std::int64_t size = -1;
    std::int64_t modified = 0;  // nanoseconds of the file clock
    bool operator==(const FileStamp&) const = default;
};
// Nothing when the file does not exist (or is no regular file).
std::optional<FileStamp> StampOf(const std::filesystem::path& file);

// The client path of a manifest path.
std::filesystem::path ClientPath(const std::filesystem::path& folder, const std::string& path);

// The stamps of files under one folder, by their path relative to it ('/' between folders).
// Each folder is opened once, so a stamp costs the lookup of one name instead of every folder
// of the whole path: a start asks for every file of the client. Safe to use from any thread.
class FolderStamps {
  public:
    explicit FolderStamps(std::filesystem::path root);
    ~FolderStamps();
    FolderStamps(const FolderStamps&) = delete;
    FolderStamps& operator=(const FolderStamps&) = delete;
    // A stamp taken ahead is given once; after that the file is asked again.
    std::optional<FileStamp> Of(const std::string& relative);
    // Takes the stamps of these files now, while other work runs, for Of to give later.
    void TakeAhead(const std::vector<std::string>& relatives);

  private:
    std::optional<FileStamp> Ask(const std::string& relative);

    std::filesystem::path root_;
    std::mutex mutex_;
    std::map<std::string, int, std::less<>> folders_;  // open descriptors; -1: cannot be opened
    std::unordered_map<std::string, std::optional<FileStamp>> ahead_;
};

// Digests by relative path, valid while the file's stamp and the block size are unchanged. The
// file it is kept in takes the changes of a run at its end, and is rewritten whole only when
// those make most of it; a damaged line is skipped.
class DigestCache {
  public:
    // An empty path keeps the cache in memory only.
    explicit DigestCache(std::filesystem::path file);

    // The digests of the file at `relative` under `folder`, whose stamp is `stamp` (nothing
    // when it does not exist): from the cache when the stamp matches and `reread` is false,
    // else read from disk and remembered.
    std::optional<FileDigests> Digests(const std::string& relative,
                                       const std::filesystem::path& folder,
                                       const std::optional<FileStamp>& stamp,
                                       std::int64_t block_size, bool reread,
                                       const std::atomic<bool>* cancel);
    void Remember(const std::string& relative, const FileStamp& stamp, std::int64_t block_size,
                  FileDigests digests);
    // Files actually read since the cache was made.
    int FilesRead() const { return files_read_; }
    // The relative paths of every file it knows.
    std::vector<std::string> Paths();
    // Writes the cache when it changed; a cache that cannot be written only costs reading
    // files again.
    void Save();

  private:
    struct Entry {
        FileStamp stamp;
        std::int64_t block_size = 0;
        FileDigests digests;
    };
    void Load();
    void ReadLine(std::string_view line);
    void AppendLine(std::string& out, const std::string& path) const;

    std::filesystem::path file_;
    std::mutex mutex_;  // files are built on two threads at once
    std::map<std::string, Entry> entries_;
    std::set<std::string> changed_;  // since it was read or written; erased ones too
    std::size_t lines_ = 0;          // in the file
    bool ends_whole_ = true;         // the file's last line is whole
    int files_read_ = 0;
};

}  // namespace launcher::update
