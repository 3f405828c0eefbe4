#pragma once
// `launcherctl serve --gate 127.0.0.1:0` as a child process, with its log lines on a pipe. Lines
// are read without blocking for longer than asked, so a Qt test can keep its event loop going.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace launcher::testing {

class GateServerProcess {
  public:
    // Starts `launcherctl` with `arguments` and reads its "listening on gate://" line.
    GateServerProcess(const std::string& launcherctl, std::vector<std::string> arguments) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<char*> argv{const_cast<char*>(launcherctl.c_str())};
            for (auto& word : arguments)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            ::execv(launcherctl.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
        const auto first = ReadLine(10000);
        const std::string prefix = "listening on gate://127.0.0.1:";
        if (first && first->rfind(prefix, 0) == 0)
            port_ = std::stoi(first->substr(prefix.size()));
    }
    ~GateServerProcess() {
        if (pid_ > 0 && !stopped_)
            Stop(SIGKILL);
        if (out_ >= 0)
            ::close(out_);
    }

    // The port the server listens on; 0 when it did not start.
    int Port() const { return port_; }

    // The next line without its line break; nothing when none is complete within the time
    // (0: only what has already arrived) or the output ended.
    std::optional<std::string> ReadLine(int timeout_ms) {
        for (;;) {
            const auto end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd fd{out_, POLLIN, 0};
            if (out_ < 0 || ::poll(&fd, 1, timeout_ms) <= 0)
                return std::nullopt;
            char chunk[512];
            const ssize_t count = ::read(out_, chunk, sizeof chunk);
            if (count <= 0)
                return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(count));
        }
    }

    // Sends the signal and returns the exit status (-1 when killed by a signal).
    int Stop(int signal_number) {
        ::kill(pid_, signal_number);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        stopped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    bool stopped_ = false;
    std::string buffer_;
};

}  // namespace launcher::testing
