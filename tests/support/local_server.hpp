#pragma once
// Serves an httplib server on a free port of 127.0.0.1 for the lifetime of this object. Its
// routes are set before; it stops and its thread ends when this object goes.

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace launcher::testing {

class LocalServer {
  public:
    explicit LocalServer(httplib::Server& server)
        : server_(server), port_(server.bind_to_any_port("127.0.0.1")) {
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;
    ~LocalServer() {
        server_.stop();
        thread_.join();
    }

    int Port() const { return port_; }
    std::string Url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server& server_;
    int port_;
    std::thread thread_;
};

}  // namespace launcher::testing
