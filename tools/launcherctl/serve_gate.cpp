/*
 * Runs a plain-TCP IPv4 listener for the gate service. One thread polls the listening socket and a
 * self-pipe, and each accepted socket gets its own thread running a GateConnection with the shared
 * options. The pipe is the stop signal for every thread: Stop writes one byte that is never read,
 * so the accept loop and every connection's polls see it readable and return. Stop then joins all
 * threads and closes the listener.
 */
#include "serve_gate.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "core/common/error.hpp"
#include "serve_gate_connection.hpp"

namespace launcherctl {

namespace {

std::string PeerText(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// Listens on an IPv4 address; every accepted connection runs on a thread of its own.
class GateService : public ServeService {
  public:
    GateService(const ListenAddress& address, GateServiceOptions options)
        : options_(std::move(options)) {
        if (::pipe(stop_pipe_) != 0)
            throw launcher::IoError("cannot create the stop pipe");
        Listen(address);
        accept_thread_ = std::thread([this] { AcceptLoop(); });
    }
    ~GateService() override {
        Stop();
        ::close(stop_pipe_[0]);
        ::close(stop_pipe_[1]);
    }

    std::string Address() const override { return "gate://" + address_; }

    void Stop() override {
        if (stopped_)
            return;
        stopped_ = true;
        // The byte is left unread, so the read end stays readable for every poller, not only the
        // first.
        [[maybe_unused]] const ssize_t written = ::write(stop_pipe_[1], "x", 1);
        if (accept_thread_.joinable())
            accept_thread_.join();
        // The lock is taken after the accept thread has been joined, so no new connection thread
        // can be added while these are joined.
        std::lock_guard lock(mutex_);
        for (std::thread& thread : connections_)
            thread.join();
        connections_.clear();
        ::close(listen_fd_);
    }

  private:
    void Listen(const ListenAddress& address) {
        sockaddr_in bind_address{};
        bind_address.sin_family = AF_INET;
        bind_address.sin_port = htons(address.port);
        const std::string where = address.host + ":" + std::to_string(address.port);
        // Only dotted IPv4 text is accepted; a host name fails here.
        if (inet_pton(AF_INET, address.host.c_str(), &bind_address.sin_addr) != 1)
            throw launcher::IoError("cannot listen on " + where + ": not an IPv4 address");
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        socklen_t length = sizeof bind_address;
        // getsockname reads back the bound address, so with port 0, address_ holds the port the
        // system picked.
        if (listen_fd_ < 0 ||
            ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&bind_address), length) != 0 ||
            ::listen(listen_fd_, 16) != 0 ||
            ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&bind_address), &length) != 0) {
            // errno is saved before close can change it.
            const int error_number = errno;
            if (listen_fd_ >= 0)
                ::close(listen_fd_);
            throw launcher::IoError(ListenFailure(where, error_number));
        }
        address_ = PeerText(bind_address);
    }

    void AcceptLoop() {
        for (;;) {
            pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
            // Returns on a poll failure or when the stop byte is seen, even if a connection is
            // also waiting.
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
                return;
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            const int fd =
                ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
            // A failed accept goes back to polling instead of ending the loop.
            if (fd < 0)
                continue;
            LogLine("gate: connection from " + PeerText(peer));
            std::lock_guard lock(mutex_);
            // The thread copies fd and peer. GateConnection closes fd when it goes out of scope,
            // and caught exceptions are logged so one connection's error does not escape its
            // thread.
            connections_.emplace_back([this, fd, peer] {
                GateConnection connection(fd, stop_pipe_[0], PeerText(peer), options_);
                try {
                    connection.Run();
                } catch (const std::exception& error) {
                    LogLine(std::string("gate: error: ") + error.what());
                }
            });
        }
    }

    GateServiceOptions options_;
    // The read end [0] is polled by every thread; the write end [1] is written once by Stop.
    int stop_pipe_[2] = {-1, -1};
    int listen_fd_ = -1;
    std::string address_;
    bool stopped_ = false;
    std::thread accept_thread_;
    std::mutex mutex_;
    std::vector<std::thread> connections_;
};

}  // namespace

std::unique_ptr<ServeService> StartGateService(const ListenAddress& address,
                                               GateServiceOptions options) {
    return std::make_unique<GateService>(address, std::move(options));
}

}  // namespace launcherctl
