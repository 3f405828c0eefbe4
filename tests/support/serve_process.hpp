#pragma once
// A local peer program (launcherctl serve) run by a test, with its standard output on a pipe.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace launcher::testing {

class ServeProcess {
  public:
    ServeProcess(const char* program, std::vector<std::string> arguments) {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(pipe_fds[1], STDOUT_FILENO);
            ::close(pipe_fds[0]);
            ::close(pipe_fds[1]);
            std::vector<char*> argv{const_cast<char*>(program)};
            for (auto& word : arguments)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            ::execv(program, argv.data());
            ::_exit(127);
        }
        ::close(pipe_fds[1]);
        out_ = ::fdopen(pipe_fds[0], "r");
    }
    ~ServeProcess() {
        if (pid_ > 0 && !stopped_)
            Stop(SIGKILL);
        if (out_)
            std::fclose(out_);
    }

    // One line without its line break; empty at the end of the output.
    std::string ReadLine() {
        std::string line;
        for (int c; out_ && (c = std::fgetc(out_)) != EOF && c != '\n';)
            line += static_cast<char>(c);
        return line;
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
    std::FILE* out_ = nullptr;
    bool stopped_ = false;
};

// The port of the first "listening on http://127.0.0.1:PORT" line, or -1.
inline int ListeningPort(ServeProcess& serve) {
    const std::string first = serve.ReadLine();
    const std::string prefix = "listening on http://127.0.0.1:";
    return first.rfind(prefix, 0) == 0 ? std::stoi(first.substr(prefix.size())) : -1;
}

}  // namespace launcher::testing
