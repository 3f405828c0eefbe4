#pragma once
// One connection to the local gate: token challenge, answer check, scripted frames, then a log
// line per frame received until either side closes.

#include <atomic>
#include <string>

#include "serve_gate.hpp"

namespace launcherctl {

class GateConnection {
  public:
    // Takes the connected socket `fd`; `stop_fd` becomes readable when the service stops.
    GateConnection(int fd, int stop_fd, std::string peer, const GateServiceOptions& options);
    ~GateConnection();
    GateConnection(const GateConnection&) = delete;
    GateConnection& operator=(const GateConnection&) = delete;

    void Run();

  private:
    bool Send(const std::string& bytes);
    bool SendToken(const std::string& frame);
    // Waits up to `milliseconds`; false when the service stops meanwhile.
    bool Pause(int milliseconds);
    // The next non-empty frame payload; false when the peer closed or the service stops.
    bool NextPayload(std::string& payload);
    bool CheckAnswer(const std::string& token, const std::string& payload);

    int fd_;
    int stop_fd_;
    std::string peer_;
    const GateServiceOptions& options_;
    std::string buffer_;
};

}  // namespace launcherctl
