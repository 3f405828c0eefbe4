#pragma once
// The login-gate service of `launcherctl serve`: for every connection it sends a token
// challenge as the gate does, checks the launcher's answer, then sends the scripted frames and
// logs every further frame it receives. One log line per event.

#include <memory>
#include <string>
#include <vector>

#include "core/gate/handshake.hpp"
#include "serve_runner.hpp"

namespace launcherctl {

class Args;

struct GateServiceOptions {
    launcher::gate::HandshakeKeys keys;
    std::vector<std::string> after_handshake;  // payloads sent as "#payload!" after a good answer
    int split_token = 1;         // the token frame goes out in this many pieces, with pauses
    bool corrupt_token = false;  // an undecipherable token frame goes out before the real one
};

// Starts listening on `address`; throws launcher::IoError when it cannot.
std::unique_ptr<ServeService> StartGateService(const ListenAddress& address,
                                               GateServiceOptions options);

// The gate service named by --gate HOST:PORT, with --after-handshake FILE, --split-token N and
// --corrupt-token; the handshake passwords come from the profile.
std::unique_ptr<ServeService> StartGateServiceFromArgs(const std::string& gate, const Args& args);

}  // namespace launcherctl
