#pragma once
// The frame of `launcherctl serve`: each local peer service (HTTP files, later the login gate
// and the account service) runs on its own threads; the runner announces them and keeps the
// process alive until SIGINT or SIGTERM, then stops them all.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace launcherctl {

class ServeService {
  public:
    virtual ~ServeService() = default;
    // Where the service listens, e.g. "http://127.0.0.1:8080".
    virtual std::string Address() const = 0;
    virtual void Stop() = 0;
};

struct ListenAddress {
    std::string host;
    std::uint16_t port = 0;  // 0: the system picks a free port
};

// True for a dotted IPv4 address in 127.0.0.0/8. The peers serve tests and demonstrations and
// must never be reachable from other machines.
bool IsLoopbackAddress(const std::string& host);

// "HOST:PORT" with a loopback HOST; throws UsageError naming `option` and the reason otherwise.
ListenAddress ParseListenAddress(const std::string& text, const std::string& option);

// "cannot listen on WHERE: REASON" with the system's reason for `error_number`.
std::string ListenFailure(const std::string& where, int error_number);

// Blocks SIGINT and SIGTERM in this thread and in every thread started after it, so that only
// WaitForStopSignal receives them. Call before starting any service.
void BlockStopSignals();

// Prints "listening on ADDRESS" for each service, waits for SIGINT or SIGTERM, stops the
// services in reverse order and returns the exit status 0.
int RunUntilStopSignal(std::vector<std::unique_ptr<ServeService>>& services);

// One line on standard output, flushed at once, safe from any thread.
void LogLine(const std::string& line);

// `text` with its control characters as %XX, so that a client cannot forge log lines.
std::string Printable(std::string_view text);

}  // namespace launcherctl
