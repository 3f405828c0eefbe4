#pragma once
// Runs a blocking call on a worker thread while the UI thread keeps processing events, so the
// window keeps painting, its timers keep firing and the player's input is handled during a
// transfer. Whatever a click can start meanwhile guards itself against running twice.

#include <QEventLoop>
#include <QMetaObject>
#include <optional>
#include <thread>

namespace launcher::ui {

template <class Work>
auto RunWhileProcessingEvents(Work work) -> decltype(work()) {
    QEventLoop loop;
    std::optional<decltype(work())> result;
    std::thread worker([&] {
        result.emplace(work());
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return std::move(*result);
}

}  // namespace launcher::ui
