#pragma once
// Tests that run their own X server and window manager take turns: with two starting at once on
// a loaded machine, a window manager now and then never managed its display.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "launcher_process.hpp"

namespace launcher::testing {

class XDisplayTurn {
  public:
    XDisplayTurn()
        : fd_(open(LAUNCHER_BINARY_DIR "/x-display-turn.lock", O_CREAT | O_RDWR | O_CLOEXEC,
                   0600)) {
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
