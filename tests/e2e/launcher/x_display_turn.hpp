#pragma once
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "launcher_process.hpp"

namespace launcher::testing {

// Tests that run their own X server and window manager take turns, machine-wide (test runs of two
// trees at once included): no two choose a display number at the same moment, and a loaded
// machine runs one desktop at a time. It is a lock on /tmp, where every X server keeps its lock
// file and socket, so nothing is left behind.
class XDisplayTurn {
  public:
    XDisplayTurn() : fd_(open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~XDisplayTurn() {
        if (fd_ >= 0)
            close(fd_);
    }
    XDisplayTurn(const XDisplayTurn&) = delete;
    XDisplayTurn& operator=(const XDisplayTurn&) = delete;

  private:
    int fd_;
};

// Ends an X server so that it removes its lock file and socket, as a killed one cannot.
inline void StopXServer(Program& server) {
    server.Terminate();
    server.WaitForExit(5000);
}

}  // namespace launcher::testing
