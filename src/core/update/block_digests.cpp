/*
 * Computes SHA-256 digests of files, one per fixed-size block, and optionally of the whole file,
 * through OpenSSL. A FileStamp (size and modification time) decides whether cached digests still
 * describe a file. FolderStamps takes stamps relative to a root; on Unix it keeps one open
 * descriptor per folder for fstatat, and it can take stamps ahead on worker threads for Of to hand
 * out once. DigestCache loads its tab-separated file on construction. Digests answers from the
 * cache, or reads the file through DigestFile and remembers the result. Save appends the changed
 * paths or rewrites the file whole. Each class guards its maps with its own mutex.
 */
#include "core/update/block_digests.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>
#if defined(__unix__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/common/error.hpp"
#include "core/common/parallel.hpp"
#include "core/common/replace_file.hpp"
#include "core/common/whole_number.hpp"

namespace launcher::update {

namespace fs = std::filesystem;

namespace {

void AppendNumber(std::string& text, std::int64_t number) {
    // 24 characters hold any int64 in decimal, sign included.
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    text.append(digits, end);
}

// Empty parts are kept, so "a\t\tb" gives "a", "", "b" and an empty text gives one empty part;
// ReadLine counts on that to check the number of fields.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

}  // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    EVP_DigestInit_ex(context_, EVP_sha256(), nullptr);
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(context_);
}

void Sha256::Add(const char* data, std::size_t size) {
    EVP_DigestUpdate(context_, data, size);
}

Digest Sha256::Finish() {
    Digest digest{};
    EVP_DigestFinal_ex(context_, digest.data(), nullptr);
    return digest;
}

Digest Sha256Of(const char* data, std::size_t size) {
    Digest digest{};
    SHA256(reinterpret_cast<const unsigned char*>(data), size, digest.data());
    return digest;
}

std::string Sha256Hex(const char* data, std::size_t size) {
    return HexOf(Sha256Of(data, size));
}

std::optional<FileDigests> DigestFile(const fs::path& file, std::int64_t block_size,
                                      WholeDigest whole_digest, const std::atomic<bool>* cancel) {
    std::ifstream in(file, std::ios::binary);
    // block_size is checked before it sizes the buffer.
    if (!in || block_size <= 0)
        return std::nullopt;
    FileDigests digests;
    Sha256 whole;
    std::vector<char> block(static_cast<std::size_t>(block_size));
    while (in) {
        if (cancel && *cancel)
            return std::nullopt;
        // The last read may be short; it sets eof and ends the loop. When the size is an exact
        // multiple of the block, one more read gets 0 bytes and breaks, so no empty block is
        // added. An empty file gives no blocks and size 0.
        in.read(block.data(), block_size);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        if (whole_digest == WholeDigest::kWith)
            whole.Add(block.data(), got);
        digests.blocks.push_back(Sha256Of(block.data(), got));
        digests.size += static_cast<std::int64_t>(got);
    }
    // Only bad() marks a read error; eof and fail are the normal end of reading.
    if (in.bad())
        return std::nullopt;
    if (whole_digest == WholeDigest::kWith)
        digests.sha256 = whole.Finish();
    return digests;
}

#if defined(__unix__)
// The stamp counts the file clock's nanoseconds, as std::filesystem reports them.
static std::optional<FileStamp> StampOfStatus(int result, const struct stat& status) {
    // A failed stat, or anything other than a regular file, gives nothing.
    if (result != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // The stat time is converted to file_clock, so the stamp counts the same clock as
    // std::filesystem::last_write_time.
    const auto modified =
        std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(
            std::chrono::seconds(status.st_mtim.tv_sec) +
            std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    return FileStamp{static_cast<std::int64_t>(status.st_size),
                     static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                   modified.time_since_epoch())
                                                   .count())};
}
#endif

// Asked for every file of the client at each start, so one system call where there is one.
std::optional<FileStamp> StampOf(const fs::path& file) {
#if defined(__unix__)
    struct stat status {};
    const int result = ::stat(file.c_str(), &status);
    return StampOfStatus(result, status);
#else
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return std::nullopt;
    const auto size = fs::file_size(file, error);
    if (error)
        return std::nullopt;
    const auto modified = fs::last_write_time(file, error);
    if (error)
        return std::nullopt;
    return FileStamp{static_cast<std::int64_t>(size),
                     static_cast<std::int64_t>(modified.time_since_epoch().count())};
#endif
}

// Made from the joined text in one piece: a start asks for every file of the client, and
// joining two paths splits each of them into its parts first.
fs::path ClientPath(const fs::path& folder, const std::string& path) {
    // The path's bytes are appended unchanged as UTF-8. A slash is added only when the folder has
    // a file name, so "c/client" with "data/x.pak" gives "c/client/data/x.pak" and a folder ending
    // in '/' gets no second slash.
    std::u8string joined = folder.u8string();
    if (folder.has_filename())
        joined += u8'/';
    joined.append(path.begin(), path.end());
    return fs::path(std::move(joined));
}

FolderStamps::FolderStamps(fs::path root) : root_(std::move(root)) {}

FolderStamps::~FolderStamps() {
#if defined(__unix__)
    // Folders that could not be opened are kept as -1 and are not closed.
    for (const auto& [folder, descriptor] : folders_) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
#endif
}

std::optional<FileStamp> FolderStamps::Of(const std::string& relative) {
    {
        // The lock is released before Ask, which takes the same non-recursive mutex itself.
        const std::lock_guard lock(mutex_);
        const auto found = ahead_.find(relative);
        if (found != ahead_.end()) {
            const std::optional<FileStamp> stamp = found->second;
            // A stamp taken ahead is erased once given, so a later call for the same path asks the
            // disk again.
            ahead_.erase(found);
            return stamp;
        }
    }
    return Ask(relative);
}

void FolderStamps::TakeAhead(const std::vector<std::string>& relatives) {
    std::vector<std::optional<FileStamp>> stamps(relatives.size());
    // The stamps are taken without the lock, since Ask locks for itself. They are added only once
    // all are done, and emplace leaves any stamp already waiting for a path in place.
    ForEachIndex(relatives.size(), 2,
                 [&](std::size_t i, std::size_t) { stamps[i] = Ask(relatives[i]); });
    const std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < relatives.size(); ++i)
        ahead_.emplace(relatives[i], stamps[i]);
}

std::optional<FileStamp> FolderStamps::Ask(const std::string& relative) {
#if defined(__unix__)
    // "data/maps/a.bin" splits into folder "data/maps" and name "a.bin". A file at the root has
    // the empty folder, which stands for root_.
    const std::size_t slash = relative.rfind('/');
    const std::string_view folder = slash == std::string::npos
                                        ? std::string_view()
                                        : std::string_view(relative).substr(0, slash);
    int descriptor = -1;
    {
        const std::lock_guard lock(mutex_);
        // The transparent comparator lets a string_view find the key without building a string.
        auto found = folders_.find(folder);
        if (found == folders_.end()) {
            const fs::path path = folder.empty() ? root_ : ClientPath(root_, std::string(folder));
            // A folder that fails to open is stored as -1, so it is not tried again while this
            // object lives.
            found =
                folders_.emplace(folder, ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
                    .first;
        }
        descriptor = found->second;
    }
    // The descriptor is used outside the lock; descriptors stay open until the destructor.
    if (descriptor < 0)
        return std::nullopt;
    struct stat status {};
    const int result = ::fstatat(
        descriptor, relative.c_str() + (slash == std::string::npos ? 0 : slash + 1), &status, 0);
    return StampOfStatus(result, status);
#else
    return StampOf(ClientPath(root_, relative));
#endif
}

DigestCache::DigestCache(fs::path file) : file_(std::move(file)) {
    // With an empty path the cache starts empty and Save writes nothing.
    if (!file_.empty())
        Load();
}

// One line a file: path, size, modification time, block size, sha256 (empty when only the
// blocks were digested), block sha256s joined by commas, separated by tabs (paths hold neither
// tabs nor line breaks). A later line for a path replaces an earlier one; "path<TAB>-" forgets
// it.
void DigestCache::Load() {
    std::ifstream in(file_, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        ++lines_;
        // False when getline stopped at the end of the file rather than at a newline: for "a\nb",
        // the line "b" leaves ends_whole_ false.
        ends_whole_ = !in.eof();
        ReadLine(line);
    }
}

void DigestCache::ReadLine(std::string_view line) {
    const std::vector<std::string_view> fields = Split(line, '\t');
    // A forgetting line has exactly two fields.
    if (fields.size() == 2 && fields[1] == "-") {
        entries_.erase(std::string(fields[0]));
        return;
    }
    // Any other count of fields, such as a line cut short, is skipped.
    if (fields.size() != 6)
        return;
    const auto size = ParseWholeNumber(fields[1]);
    const auto modified = ParseWholeNumber(fields[2]);
    const auto block_size = ParseWholeNumber(fields[3]);
    if (!size || !modified || !block_size || *block_size <= 0)
        return;
    // The digests' size is the stamp's size.
    Entry entry{{*size, *modified}, *block_size, {*size, std::nullopt, {}}};
    // A non-empty sha256 field must decode, or the whole line is skipped.
    if (!fields[4].empty() && !(entry.digests.sha256 = DigestFromHex(fields[4])))
        return;
    if (!fields[5].empty()) {
        // One undecodable block drops the whole line, so any earlier entry for the path stays.
        for (std::string_view text : Split(fields[5], ',')) {
            const std::optional<Digest> block = DigestFromHex(text);
            if (!block)
                return;
            entry.digests.blocks.push_back(*block);
        }
    }
    // insert_or_assign lets a later line for a path replace an earlier one.
    entries_.insert_or_assign(std::string(fields[0]), std::move(entry));
}

void DigestCache::AppendLine(std::string& out, const std::string& path) const {
    out += path;
    const auto found = entries_.find(path);
    // A path no longer in entries_ has been erased, so a "-" line is written for Load to forget
    // it.
    if (found == entries_.end()) {
        out += "\t-\n";
        return;
    }
    const Entry& entry = found->second;
    // The fields are written in the order ReadLine expects them.
    for (const std::int64_t number : {entry.stamp.size, entry.stamp.modified, entry.block_size}) {
        out += '\t';
        AppendNumber(out, number);
    }
    out += '\t';
    if (entry.digests.sha256)
        AppendHex(out, *entry.digests.sha256);
    out += '\t';
    for (std::size_t i = 0; i < entry.digests.blocks.size(); ++i) {
        if (i)
            out += ',';
        AppendHex(out, entry.digests.blocks[i]);
    }
    out += '\n';
}

// A run changes a few entries of thousands: they are appended, and the file is written whole
// only when stale lines would make up most of it.
void DigestCache::Save() {
    const std::lock_guard lock(mutex_);
    if (file_.empty() || changed_.empty())
        return;
    std::string out;
    try {
        // The file is appended to while its lines after the append stay within twice the entries
        // plus 16. With 1000 entries, 1500 lines plus 20 changes (1520 ≤ 2016) are appended, while
        // 2000 lines plus 20 (2020 > 2016) cause a whole rewrite. A missing file is always
        // rewritten.
        if (lines_ + changed_.size() <= 2 * entries_.size() + 16 && fs::exists(file_)) {
            if (!ends_whole_)
                out += '\n';  // a line cut short by a crash stays on its own, skipped
            for (const std::string& path : changed_)
                AppendLine(out, path);
            std::ofstream append(file_, std::ios::binary | std::ios::app);
            // The counters change only when the write flushed; otherwise changed_ stays for a
            // later Save.
            if (append.write(out.data(), static_cast<std::streamsize>(out.size())).flush()) {
                lines_ += changed_.size() + (ends_whole_ ? 0 : 1);
                ends_whole_ = true;
                changed_.clear();
            }
            return;
        }
        // Rewritten in the map's path order, one line per entry; lines for erased paths disappear.
        for (const auto& [path, entry] : entries_)
            AppendLine(out, path);
        ReplaceFile(file_, {out});
        lines_ = entries_.size();
        ends_whole_ = true;
        changed_.clear();
    } catch (const std::exception&) {
        // Not written: the next run reads those files again.
    }
}

std::vector<std::string> DigestCache::Paths() {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> paths;
    // A copy taken under the lock, so callers may iterate it while other threads change the cache.
    paths.reserve(entries_.size());
    for (const auto& [path, entry] : entries_)
        paths.push_back(path);
    return paths;
}

std::optional<FileDigests> DigestCache::Digests(const std::string& relative, const fs::path& folder,
                                                const std::optional<FileStamp>& stamp,
                                                std::int64_t block_size, bool reread,
                                                const std::atomic<bool>* cancel) {
    {
        const std::lock_guard lock(mutex_);
        // A file that no longer exists loses its entry, and marking it changed makes Save write
        // its "-" line.
        if (!stamp) {
            if (entries_.erase(relative) > 0)
                changed_.insert(relative);
            return std::nullopt;
        }
        const auto found = entries_.find(relative);
        // A hit needs both the same stamp and the same block size; reread always goes to disk.
        if (!reread && found != entries_.end() && found->second.stamp == *stamp &&
            found->second.block_size == block_size)
            return found->second.digests;
        ++files_read_;
    }
    // Reading happens outside the lock, so two threads can digest different files at once.
    const fs::path full = ClientPath(folder, relative);
    std::optional<FileDigests> digests =
        DigestFile(full, block_size, WholeDigest::kWithout, cancel);
    // A file that changed while it was read is digested again on the next run.
    if (digests && StampOf(full) == stamp)
        Remember(relative, *stamp, block_size, *digests);
    return digests;
}

void DigestCache::Remember(const std::string& relative, const FileStamp& stamp,
                           std::int64_t block_size, FileDigests digests) {
    const std::lock_guard lock(mutex_);
    // The whole entry is replaced, and the path is marked for the next Save.
    entries_[relative] = Entry{stamp, block_size, std::move(digests)};
    changed_.insert(relative);
}

}  // namespace launcher::update
