#pragma once
// One running launcher per title: an exclusive lock on a file named from "_VESK_LOGIN_%s" and
// the title. The lock dies with the process, so a crashed launcher never blocks the next start.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace launcher::platform {

// "_VESK_LOGIN_" followed by a digest of the title: titles are operator text and may hold path
// separators or be longer than a socket path allows.
std::string InstanceLockName(std::string_view title);

// $XDG_RUNTIME_DIR when set, else a folder of ours in the temporary folder (created, mode 0700).
std::filesystem::path RuntimeDirectory();

class InstanceLock {
public:
    // Returns the held lock, or nothing when another process holds it.
    // Throws IoError when the lock file cannot be created at all.
    static std::optional<InstanceLock> TryAcquire(std::string_view title,
                                                  const std::filesystem::path& directory);
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    ~InstanceLock();

    // Where the running instance listens for "come to the front" requests.
    std::filesystem::path ActivationSocket() const { return socket_; }

private:
    InstanceLock(int fd, std::filesystem::path socket) : fd_(fd), socket_(std::move(socket)) {}
    int fd_;
    std::filesystem::path socket_;
};

// Where a second instance finds the running one's activation socket.
std::filesystem::path ActivationSocketPath(std::string_view title,
                                           const std::filesystem::path& directory);

}  // namespace launcher::platform
