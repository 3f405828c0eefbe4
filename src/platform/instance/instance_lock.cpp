/*
 * Keeps one launcher per title by taking a non-blocking exclusive flock on a lock file in a
 * runtime directory, and names the activation socket next to it from the same digest-based name.
 * TryAcquire opens and locks the file, and the InstanceLock it returns owns that descriptor.
 * Closing the descriptor, in the destructor or on move-assignment, releases the lock. A move
 * leaves the source holding -1, so only one object ever closes a given descriptor.
 */
#include "platform/instance/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/common/error.hpp"
#include "core/common/short_digest.hpp"

namespace launcher::platform {

std::string InstanceLockName(std::string_view title) {
    return "_VESK_LOGIN_" + ShortDigest(title);
}

std::filesystem::path RuntimeDirectory() {
    // An empty XDG_RUNTIME_DIR counts as unset, so the code falls back to the temporary folder.
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) return xdg;
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("vesk-launcher-" + std::to_string(getuid()));
    std::filesystem::create_directories(dir);
    // With replace, a folder that already exists with a wider mode is narrowed to owner-only.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return dir;
}

std::filesystem::path ActivationSocketPath(std::string_view title,
                                           const std::filesystem::path& directory) {
    return directory / (InstanceLockName(title) + ".sock");
}

std::optional<InstanceLock> InstanceLock::TryAcquire(std::string_view title,
                                                     const std::filesystem::path& directory) {
    const std::filesystem::path path = directory / (InstanceLockName(title) + ".lock");
    // O_CREAT lets the first start create the file. O_CLOEXEC keeps launched child processes from
    // inheriting the descriptor, which would keep the lock held after the launcher exits.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw IoError("cannot create the instance lock " + path.string() + ": " +
                      std::strerror(errno));
    }
    // LOCK_NB returns at once instead of waiting. Any failure here, not only a lock held
    // elsewhere, is reported as "another instance runs".
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return InstanceLock(fd, ActivationSocketPath(title, directory));
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(other.fd_), socket_(std::move(other.socket_)) {
    other.fd_ = -1;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        // The lock this object already holds is released before it takes over the other one's
        // descriptor.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        socket_ = std::move(other.socket_);
        other.fd_ = -1;
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace launcher::platform
