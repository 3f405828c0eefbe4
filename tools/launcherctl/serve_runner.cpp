/*
 * Parses and checks listen addresses, holds SIGINT and SIGTERM back from normal delivery so that
 * one thread can take them with sigwait, and writes log lines under a single lock.
 * BlockStopSignals has to run before any service starts its threads, because those threads inherit
 * the blocked mask. RunUntilStopSignal then waits for the signal and stops the services. LogLine
 * and Printable are shared by every service thread.
 */
#include "serve_runner.hpp"

#include <arpa/inet.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>

#include "command.hpp"

namespace launcherctl {

namespace {

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

ListenAddress ParseListenAddress(const std::string& text, const std::string& option) {
    const std::size_t colon = text.rfind(':');
    const auto bad = [&] {
        return UsageError("--" + option + " wants HOST:PORT, not '" + text + "'");
    };
    if (colon == std::string::npos || colon == 0)
        throw bad();
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    unsigned port = 0;
    const auto [end, error] = std::from_chars(first, last, port);
    // An empty port ("host:") is refused, and so is trailing text ("80x", where end stops before
    // last). from_chars into an unsigned type accepts no sign. A value above 65535 is refused
    // before it is narrowed to uint16_t.
    if (first == last || error != std::errc() || end != last || port > 65535)
        throw bad();
    const std::string host = text.substr(0, colon);
    if (!IsLoopbackAddress(host))
        throw UsageError("--" + option + ": " + host +
                         " is not a loopback address (127.0.0.0/8); serve listens for local "
                         "tests only");
    return {host, static_cast<std::uint16_t>(port)};
}

bool IsLoopbackAddress(const std::string& host) {
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

std::string ListenFailure(const std::string& where, int error_number) {
    // An error number of 0 gives "reason unknown" rather than the system's text for 0.
    return "cannot listen on " + where + ": " +
           (error_number != 0 ? std::strerror(error_number) : "reason unknown");
}

void BlockStopSignals() {
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int RunUntilStopSignal(std::vector<std::unique_ptr<ServeService>>& services) {
    for (const auto& service : services)
        LogLine("listening on " + service->Address());
    const sigset_t set = StopSignals();
    int signal_number = 0;
    // sigwait can take the signal only because BlockStopSignals kept it from normal delivery.
    // Which of the two signals arrived is not used: the exit status is 0 either way.
    sigwait(&set, &signal_number);
    // The services are stopped newest first, the reverse of the order in which they were listed.
    for (auto it = services.rbegin(); it != services.rend(); ++it)
        (*it)->Stop();
    return 0;
}

void LogLine(const std::string& line) {
    // The function-local static is created once and shared by every caller, so lines from
    // different threads never interleave.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::cout << line << std::endl;
}

std::string Printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[4];
            // "%%%02X" writes three characters plus the terminating NUL, which fits in four bytes;
            // a newline (0x0A) becomes "%0A". Bytes of 0x80 and above pass through unchanged.
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace launcherctl
