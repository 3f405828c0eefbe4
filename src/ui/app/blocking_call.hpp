#pragma once
// Runs a blocking call on a worker thread while the UI thread keeps processing events, so the
// window keeps painting, its timers keep firing and the player's input is handled during a
// transfer. Whatever a click can start meanwhile guards itself against running twice. A failure
// of the call is thrown again on the calling thread, where the caller's work item catches it.

#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <optional>
#include <thread>

namespace launcher::ui {

template <class Work>
auto RunWhileProcessingEvents(Work work) -> decltype(work()) {
    QEventLoop loop;
    std::optional<decltype(work())> result;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            result.emplace(work());
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

}  // namespace launcher::ui
