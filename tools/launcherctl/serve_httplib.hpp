#pragma once
// A cpp-httplib server as a service of `launcherctl serve`: subclasses add their routes to
// `server_`, then call Listen, which returns once requests are being accepted.

#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>

#include "serve_runner.hpp"

namespace launcherctl {

// A subclass whose routes use its own members calls Stop in its destructor.
class HttplibService : public ServeService {
  public:
    ~HttplibService() override { Stop(); }

    std::string Address() const override { return "http://" + host_ + ":" + std::to_string(port_); }
    void Stop() override;

  protected:
    // Binds `address` (port 0: a free one) and starts the accept loop on its own thread; throws
    // launcher::IoError when it cannot listen there.
    void Listen(const ListenAddress& address);

    httplib::Server server_;

  private:
    std::string host_;
    int port_ = 0;
    std::atomic<bool> listen_ended_{false};
    std::thread thread_;
};

}  // namespace launcherctl
