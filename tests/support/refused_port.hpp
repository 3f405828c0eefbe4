#pragma once
// A port of 127.0.0.1 that is bound but never listens: connecting to it is refused (or, once
// told, one that listens and never answers).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace launcher::testing {

class RefusedPort {
  public:
    RefusedPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;
    ~RefusedPort() { ::close(fd_); }

    int Port() const { return port_; }
    int Descriptor() const { return fd_; }
    // From now on connections are taken but never accepted: a request waits for an answer that
    // never comes.
    void ListenSilently() { ::listen(fd_, 4); }

  private:
    int fd_;
    int port_ = 0;
};

}  // namespace launcher::testing
