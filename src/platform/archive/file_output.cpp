/*
 * Writes one file under a hidden temporary name in the target's folder, then either renames it
 * over the target (Commit) or closes it and hands it on (Keep) for a later MoveIntoPlace. fd_ at 0
 * or above means the object still owns an open temporary. Commit and Keep set it to -1, so the
 * destructor only closes and unlinks a temporary that neither reached.
 */
#include "platform/archive/file_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "core/common/error.hpp"

namespace launcher::platform {

namespace {

std::string Reason(const std::filesystem::path& path) {
    // Callers build the reason straight after the failing call, before anything else can change
    // errno.
    return path.string() + ": " + std::strerror(errno);
}

}  // namespace

FileOutput::FileOutput(std::filesystem::path target) : target_(std::move(target)) {
    std::random_device random;
    // Up to 8 random names are tried, such as ".Game.exe.part1234"; O_EXCL turns a taken name into
    // EEXIST and another try, and any other error stops at once.
    for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
        temporary_ = target_.parent_path() /
                     ("." + target_.filename().string() + ".part" + std::to_string(random()));
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0)
        throw IoError("cannot create " + Reason(temporary_));
}

FileOutput::~FileOutput() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temporary_.c_str());
    }
}

void FileOutput::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        // A write of zero bytes is treated as a failure so the loop cannot spin forever.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw IoError("cannot write " + Reason(temporary_));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void FileOutput::Commit(mode_t permissions, std::optional<std::time_t> mtime) {
    ::fchmod(fd_, permissions);
    if (mtime) {
        // The first time is access, left as it is by UTIME_OMIT; the second sets the modification
        // time in whole seconds. Neither result is checked.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {*mtime, 0}};
        ::futimens(fd_, times);
    }
    const int closed = ::close(fd_);
    // Cleared before the rename so a throw leaves the destructor nothing to close; the temporary
    // is therefore unlinked here on failure, and the target stays untouched.
    fd_ = -1;
    if (closed != 0 || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        // The reason is captured before unlink, which could change errno.
        const std::string reason = Reason(target_);
        ::unlink(temporary_.c_str());
        throw IoError("cannot replace " + reason);
    }
}

std::filesystem::path FileOutput::Keep() {
    // Once fd_ is -1, the destructor leaves the file, so it outlives this object.
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
        const std::string reason = Reason(temporary_);
        ::unlink(temporary_.c_str());
        throw IoError("cannot write " + reason);
    }
    return temporary_;
}

void MoveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target,
                   mode_t permissions, std::optional<std::time_t> mtime) {
    ::chmod(temporary.c_str(), permissions);
    if (mtime) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {*mtime, 0}};
        ::utimensat(AT_FDCWD, temporary.c_str(), times, 0);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        throw IoError("cannot replace " + Reason(target));
}

}  // namespace launcher::platform
