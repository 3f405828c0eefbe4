/*
 * Spreads indices over the calling thread and up to workers - 1 more threads, never more threads
 * than indices, through one shared atomic counter. The first exception is kept under a mutex and
 * rethrown once all threads have joined.
 */
#include "core/common/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace launcher {

std::size_t ForEachIndex(std::size_t count, std::size_t workers,
                         const std::function<void(std::size_t, std::size_t)>& work,
                         const std::function<bool()>& stop) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr first_failure;
    std::mutex failure_mutex;
    const auto run = [&](std::size_t worker) {
        try {
            // An index is taken only after the failed and stop checks pass, so none is handed out
            // after either.
            for (std::size_t i; !failed && !(stop && stop()) && (i = next++) < count;)
                work(i, worker);
        } catch (...) {
            const std::lock_guard lock(failure_mutex);
            if (!first_failure)
                first_failure = std::current_exception();
            failed = true;
        }
    };
    std::vector<std::thread> others;
    for (std::size_t worker = 1; worker < workers && worker < count; ++worker)
        others.emplace_back(run, worker);
    run(0);
    for (std::thread& other : others)
        other.join();
    if (first_failure)
        std::rethrow_exception(first_failure);
    // Each thread bumps next once past count on its way out, hence the clamp.
    return std::min(next.load(), count);
}

}  // namespace launcher
