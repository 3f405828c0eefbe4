#include "core/update/block_digests.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>
#if defined(__unix__)
#include <sys/stat.h>
#endif

#include <chrono>

#include <fstream>
#include <sstream>
#include <system_error>

#include "core/common/error.hpp"
#include "core/common/whole_number.hpp"
#include "core/common/replace_file.hpp"

namespace launcher::update {

namespace fs = std::filesystem;

namespace {

std::string Hex(const unsigned char* bytes, std::size_t length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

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

std::string Sha256::Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(context_, digest, &length);
    return update::Hex(digest, length);
}

std::string Sha256Hex(const char* data, std::size_t size) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data), size, digest);
    return Hex(digest, sizeof digest);
}

std::optional<FileDigests> DigestFile(const fs::path& file, std::int64_t block_size,
                                      WholeDigest whole_digest, const std::atomic<bool>* cancel) {
    std::ifstream in(file, std::ios::binary);
    if (!in || block_size <= 0)
        return std::nullopt;
    FileDigests digests;
    Sha256 whole;
    std::vector<char> block(static_cast<std::size_t>(block_size));
    while (in) {
        if (cancel && *cancel)
            return std::nullopt;
        in.read(block.data(), block_size);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        if (whole_digest == WholeDigest::kWith)
            whole.Add(block.data(), got);
        digests.blocks.push_back(Sha256Hex(block.data(), got));
        digests.size += static_cast<std::int64_t>(got);
    }
    if (in.bad())
        return std::nullopt;
    if (whole_digest == WholeDigest::kWith)
        digests.sha256 = whole.Hex();
    return digests;
}

// Asked for every file of the client at each start, so one system call where there is one:
// the stamp counts the file clock's nanoseconds, as std::filesystem reports them.
std::optional<FileStamp> StampOf(const fs::path& file) {
#if defined(__unix__)
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const auto modified = std::chrono::file_clock::from_sys(
        std::chrono::sys_time<std::chrono::nanoseconds>(std::chrono::seconds(status.st_mtim.tv_sec) +
                                                        std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    return FileStamp{static_cast<std::int64_t>(status.st_size),
                     static_cast<std::int64_t>(
                         std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch())
                             .count())};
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

DigestCache::DigestCache(fs::path file) : file_(std::move(file)) {
    if (!file_.empty())
        Load();
}

// One line a file: path, size, modification time, block size, sha256, block sha256s joined
// by commas, separated by tabs (paths hold neither tabs nor line breaks).
void DigestCache::Load() {
    std::ifstream in(file_, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string_view> fields = Split(line, '\t');
        if (fields.size() != 6)
            continue;
        const auto size = ParseWholeNumber(fields[1]);
        const auto modified = ParseWholeNumber(fields[2]);
        const auto block_size = ParseWholeNumber(fields[3]);
        if (!size || !modified || !block_size || *block_size <= 0)
            continue;
        Entry entry{{*size, *modified}, *block_size, {*size, std::string(fields[4]), {}}};
        if (!fields[5].empty()) {
            for (std::string_view block : Split(fields[5], ','))
                entry.digests.blocks.emplace_back(block);
        }
        entries_[std::string(fields[0])] = std::move(entry);
    }
}

void DigestCache::Save() {
    const std::lock_guard lock(mutex_);
    if (file_.empty() || !changed_)
        return;
    changed_ = false;
    std::ostringstream out;
    for (const auto& [path, entry] : entries_) {
        out << path << '\t' << entry.stamp.size << '\t' << entry.stamp.modified << '\t'
            << entry.block_size << '\t' << entry.digests.sha256 << '\t';
        for (std::size_t i = 0; i < entry.digests.blocks.size(); ++i)
            out << (i ? "," : "") << entry.digests.blocks[i];
        out << '\n';
    }
    try {
        ReplaceFile(file_, {out.str()});
    } catch (const IoError&) {
    }
}

std::optional<FileDigests> DigestCache::Digests(const std::string& relative, const fs::path& full,
                                                std::int64_t block_size, bool reread,
                                                const std::atomic<bool>* cancel) {
    const std::optional<FileStamp> stamp = StampOf(full);
    {
        const std::lock_guard lock(mutex_);
        if (!stamp) {
            changed_ = entries_.erase(relative) > 0 || changed_;
            return std::nullopt;
        }
        const auto found = entries_.find(relative);
        if (!reread && found != entries_.end() && found->second.stamp == *stamp &&
            found->second.block_size == block_size)
            return found->second.digests;
        ++files_read_;
    }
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
    entries_[relative] = Entry{stamp, block_size, std::move(digests)};
    changed_ = true;
}

}  // namespace launcher::update
