#pragma once
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "launcher_process.hpp"

namespace launcher::testing {

// Tests that run their own X server and window manager take turns: with two starting at once on
// a loaded machine, a window manager now and then never managed its display. The turn is the
// machine's, not one build's: test runs of two trees at once met the same way. It is a lock on
// /tmp, where every X server keeps its lock file and socket, so nothing is left behind.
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
