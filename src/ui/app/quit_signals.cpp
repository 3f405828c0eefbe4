/*
 * Turns SIGTERM and SIGINT into a call on the event loop's thread. The handler writes one byte
 * into one end of a socket pair; a notifier on the other end reads the byte and runs quit.
 */
#include "ui/app/quit_signals.hpp"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace launcher::ui {

namespace {

int g_signal_pipe[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the pipe the event loop watches.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signal_pipe[1], &byte, 1);
}

}  // namespace

void QuitOnTerminationSignals(QObject* context, std::function<void()> quit) {
    // If the pair cannot be made, no handler is installed and both signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_pipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [quit = std::move(quit)] {
        char byte;
        [[maybe_unused]] const auto got = ::read(g_signal_pipe[0], &byte, 1);
        quit();
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace launcher::ui
