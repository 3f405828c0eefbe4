#pragma once
// Runs a blocking call on a worker thread while the UI thread keeps processing events, so the
// window keeps painting and its timers keep firing during a transfer.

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
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return std::move(*result);
}

}  // namespace launcher::ui
