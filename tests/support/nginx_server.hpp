/*
 * Runs nginx as a child process for one test. The constructor writes a configuration into the work
 * folder that keeps a single nginx process in the foreground, serves root on a loopback port
 * chosen by FreePort and puts its logs, pid file and temporary files under work. It then forks and
 * execs nginx and polls the port until a connection succeeds or ten seconds pass. Running tells
 * whether that poll succeeded, Url builds addresses on the port, and the destructor sends SIGTERM
 * and waits for the child.
 */
#pragma once
// Debian's nginx, started by a test with its own configuration (no root, no system service):
// one process in the foreground on 127.0.0.1 and a free port, stopped by its process id.

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace launcher::testing {

class NginxServer {
  public:
    // Serves `root`; configuration, logs and temporary files go to `work`. `locations` is added
    // inside the server block as it stands (for redirects and the like).
    NginxServer(const std::filesystem::path& root, const std::filesystem::path& work,
                const std::string& locations = {}) {
        std::filesystem::create_directories(work);
        port_ = FreePort();
        const std::string w = work.string();
        // With daemon and master_process off, the forked child is nginx itself, so pid_ is the
        // process the destructor stops.
        std::ofstream(work / "nginx.conf")
            << "daemon off;\nmaster_process off;\nerror_log " << w << "/error.log;\npid " << w
            << "/nginx.pid;\nevents { worker_connections 64; }\nhttp {\n access_log off;\n"
            << " client_body_temp_path " << w << "/body;\n proxy_temp_path " << w << "/proxy;\n"
            << " fastcgi_temp_path " << w << "/fastcgi;\n uwsgi_temp_path " << w << "/uwsgi;\n"
            << " scgi_temp_path " << w << "/scgi;\n server {\n  listen 127.0.0.1:" << port_
            << ";\n  root " << root.string() << ";\n"
            << locations << "\n }\n}\n";
        pid_ = ::fork();
        // In the child, status 127 follows if nginx cannot be started; the parent then finds no
        // listener and Running stays false after the deadline.
        if (pid_ == 0) {
            const std::string conf = w + "/nginx.conf";
            const std::string log = w + "/error.log";
            ::execlp("nginx", "nginx", "-c", conf.c_str(), "-p", w.c_str(), "-e", log.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        WaitUntilListening();
    }
    ~NginxServer() {
        // A failed fork leaves pid_ at -1, with no child to stop.
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool Running() const { return listening_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    // Binding to port 0 lets the system pick a free loopback port, read back with getsockname; the
    // socket is closed so nginx can bind that port.
    static int FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

    void WaitUntilListening() {
        // Tries about every 20 milliseconds for up to ten seconds, stopping at the first
        // successful connect.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid_ > 0 && !listening_ && std::chrono::steady_clock::now() < deadline) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<std::uint16_t>(port_));
            listening_ = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(fd);
            if (!listening_)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    int port_ = 0;
    pid_t pid_ = -1;
    bool listening_ = false;
};

}  // namespace launcher::testing
