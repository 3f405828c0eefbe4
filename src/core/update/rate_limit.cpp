/*
 * Implements a token bucket. Take charges bytes against tokens_ and sleeps in slices while the
 * balance is negative. RefillLocked credits the time passed at the current rate, capped at a
 * quarter second's worth. Set refills first, so credit earned at the old rate is kept, and then
 * trims it to the new cap. All state sits under one mutex.
 */
#include "core/update/rate_limit.hpp"

#include <algorithm>
#include <thread>

namespace launcher::update {

namespace {

// A quarter of a second's worth: enough to smooth the pieces transfers hand over, too little
// to let an idle moment turn into a burst over the limit.
constexpr double kBurstSeconds = 0.25;

}  // namespace

RateLimit::RateLimit(Clock clock, Sleep sleep)
    : clock_(std::move(clock)),
      sleep_(sleep ? std::move(sleep)
                   : Sleep([](std::chrono::nanoseconds pause) { std::this_thread::sleep_for(pause); })) {}

void RateLimit::Set(std::int64_t bytes_per_second) {
    const std::lock_guard lock(mutex_);
    RefillLocked(clock_());
    rate_ = std::max<std::int64_t>(bytes_per_second, 0);
    // Example: lowering the rate to 1000 bytes per second caps the saved credit at 250 bytes.
    tokens_ = std::min(tokens_, static_cast<double>(rate_) * kBurstSeconds);
}

std::int64_t RateLimit::Get() const {
    const std::lock_guard lock(mutex_);
    return rate_;
}

void RateLimit::Take(std::int64_t bytes, const std::atomic<bool>& cancel) {
    {
        const std::lock_guard lock(mutex_);
        if (rate_ == 0)
            return;
        RefillLocked(clock_());
        // The debt is taken up front, so one large piece can push the balance negative. For
        // example, at 1000 bytes per second with an empty bucket, 500 bytes gives -500 and about
        // half a second of waiting.
        tokens_ -= static_cast<double>(bytes);
    }
    while (!cancel) {
        std::chrono::nanoseconds pause;
        {
            const std::lock_guard lock(mutex_);
            if (rate_ == 0)
                return;
            RefillLocked(clock_());
            if (tokens_ >= 0)
                return;
            // The wait is the debt divided by the rate, capped at kRateLimitSlice so that changes
            // to the rate and to `cancel` are seen.
            const std::chrono::duration<double> owed(-tokens_ / static_cast<double>(rate_));
            pause = std::min<std::chrono::nanoseconds>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(owed), kRateLimitSlice);
        }
        sleep_(std::max(pause, std::chrono::nanoseconds(1)));
    }
}

void RateLimit::RefillLocked(std::chrono::steady_clock::time_point now) {
    // The first call only stamps last_, since there is no earlier time to credit.
    if (last_ != std::chrono::steady_clock::time_point{} && now > last_) {
        const std::chrono::duration<double> passed = now - last_;
        tokens_ = std::min(tokens_ + passed.count() * static_cast<double>(rate_),
                           static_cast<double>(rate_) * kBurstSeconds);
    }
    last_ = now;
}

}  // namespace launcher::update
