/*
 * Checks ForEachIndex, which hands indices 0..count-1 out to a number of workers and calls the
 * function with the index and the worker number. It returns how many indices it started. An
 * optional stop predicate or any exception ends the handing out.
 */
#include "core/common/parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

namespace launcher {
namespace {

TEST(ForEachIndex, HandsEveryIndexOutOnceAcrossTheWorkers) {
    for (const std::size_t workers : {1u, 2u, 4u}) {
        std::vector<std::atomic<int>> calls(1000);
        std::mutex mutex;
        std::set<std::size_t> workers_seen;
        // Every index must be called once whatever the worker count, and every call must be
        // counted in the return value.
        const std::size_t started =
            ForEachIndex(calls.size(), workers, [&](std::size_t i, std::size_t w) {
                ++calls[i];
                const std::lock_guard lock(mutex);
                workers_seen.insert(w);
            });
        EXPECT_EQ(started, calls.size());
        for (const auto& count : calls)
            ASSERT_EQ(count, 1) << workers << " workers";
        // Worker numbers stay below the worker count.
        EXPECT_LT(*workers_seen.rbegin(), workers);
    }
    // A count of zero starts nothing and never calls the function.
    EXPECT_EQ(ForEachIndex(0, 2, [](std::size_t, std::size_t) { FAIL(); }), 0u);
}

TEST(ForEachIndex, AFailureOrAStopEndsTheHandingOut) {
    EXPECT_THROW(ForEachIndex(100, 2,
                              [](std::size_t i, std::size_t) {
                                  if (i == 10)
                                      throw std::runtime_error("disk full");
                              }),
                 std::runtime_error);
    std::atomic<bool> stop{false};
    // Once set, stop stays true, because it is or-ed with its old value.
    const auto stop_at_ten = [&](std::size_t i, std::size_t) { stop = stop || i == 10; };
    // With one worker, indices 0 to 10 run before the stop is seen, so 11 are started.
    EXPECT_EQ(ForEachIndex(100, 1, stop_at_ten, [&] { return stop.load(); }), 11u);
    // stop is still true from the previous call, so the predicate ends this call before any index
    // and 0 are started.
    EXPECT_EQ(ForEachIndex(100, 2, stop_at_ten, [&] { return stop.load(); }), 0u);
}

}  // namespace
}  // namespace launcher
