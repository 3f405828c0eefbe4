/*
 * Reads and writes a user's own files. ReadPrivateFile opens without following a link or blocking,
 * checks the open descriptor with fstat so the checks and the read concern the same file, and
 * stops once the content exceeds the limit. WritePrivateFile writes a randomly named sibling
 * created exclusively with mode 0600 and renames it over the target. PrivateSettingsAccess
 * remembers refused paths so that each is reported once and none is written over in that run.
 */
#include "platform/store/private_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include "core/common/error.hpp"

namespace launcher::store {

namespace fs = std::filesystem;

namespace {

// Closes the descriptor when it goes out of scope; the negative value of a failed open is never
// closed.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

PrivateFileRead Refused(std::string reason) {
    return {PrivateFileRead::Outcome::kRefused, {}, std::move(reason)};
}

// Why the open file must not be used, or empty when it may.
std::string Objection(const struct stat& st, std::size_t limit) {
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    if (st.st_uid != ::geteuid())
        return "it belongs to another user";
    if (static_cast<std::uintmax_t>(st.st_size) > limit)
        return "it is larger than " + std::to_string(limit) + " bytes";
    return {};
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // Retries an interrupted write; a write of 0 bytes counts as failure so the loop cannot
        // spin.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

PrivateFileRead ReadPrivateFile(const fs::path& path, std::size_t limit) {
    // O_NONBLOCK keeps a FIFO's open from waiting for a writer; O_NOFOLLOW makes a final symbolic
    // link fail with ELOOP.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        // Missing: the default result, outcome kMissing.
        if (errno == ENOENT)
            return {};
        if (errno == ELOOP)
            return Refused("it is a symbolic link");
        return Refused(std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        return Refused(std::strerror(errno));
    if (std::string objection = Objection(st, limit); !objection.empty())
        return Refused(std::move(objection));
    PrivateFileRead result{PrivateFileRead::Outcome::kRead, {}, {}};
    char buffer[8192];
    // Example with a 1 MiB limit: a file of exactly 1 MiB reads to end of file; if it grew after
    // fstat, the next chunk passes the limit and ends the loop.
    while (result.bytes.size() <= limit) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Refused(std::strerror(errno));
        if (got == 0)
            return result;
        result.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return Refused("it grew beyond " + std::to_string(limit) + " bytes while being read");
}

void WritePrivateFile(const fs::path& path, std::string_view bytes) {
    std::random_device random;
    fs::path temporary = path;
    // A random suffix and O_EXCL make an existing file or link at that name fail the open instead
    // of being written through.
    temporary += ".tmp" + std::to_string(random()) + std::to_string(random());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw IoError("cannot create " + temporary.string() + ": " + std::strerror(errno));
    // The mode given to open is reduced by the umask; fchmod sets exactly 0600.
    const bool written = WriteAll(fd, bytes) && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    // The close result counts too, since a write error may appear only there.
    const bool closed = ::close(fd) == 0;
    std::error_code error;
    if (written && closed)
        fs::rename(temporary, path, error);
    if (!written || !closed || error) {
        // Any failure removes the temporary; the message does not carry the cause.
        fs::remove(temporary, error);
        throw IoError("cannot write " + path.string());
    }
}

std::optional<std::string> PrivateSettingsAccess::Read(const std::string& path) {
    PrivateFileRead read = ReadPrivateFile(path, kSettingsFileLimit);
    if (read.outcome == PrivateFileRead::Outcome::kRead)
        return std::move(read.bytes);
    // insert reports true only for a path's first refusal, so each refused path is reported once.
    if (read.outcome == PrivateFileRead::Outcome::kRefused && refused_.insert(path).second) {
        std::fprintf(stderr,
                     "launcher: settings file %s is not used (%s); defaults apply and it is "
                     "not overwritten\n",
                     path.c_str(), read.reason.c_str());
    }
    return std::nullopt;
}

bool PrivateSettingsAccess::Write(const std::string& path, std::string_view bytes) {
    // Only refused paths are blocked; a path that was merely missing may be written.
    if (refused_.count(path) != 0)
        return false;
    try {
        WritePrivateFile(path, bytes);
    } catch (const IoError&) {
        return false;
    }
    return true;
}

}  // namespace launcher::store
