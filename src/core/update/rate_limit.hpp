#pragma once
// The player's bandwidth limit, shared by every transfer of a run: each piece of a body takes
// its bytes from one bucket that fills at the limit's rate, and waits while the bucket owes.
// It may be changed at any time from any thread; a waiting transfer sees the change within
// kRateLimitSlice.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

namespace launcher::update {

inline constexpr std::chrono::milliseconds kRateLimitSlice{100};

class RateLimit {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Sleep = std::function<void(std::chrono::nanoseconds)>;

    explicit RateLimit(Clock clock = &std::chrono::steady_clock::now, Sleep sleep = {});

    // Bytes per second; 0 for none.
    void Set(std::int64_t bytes_per_second);
    std::int64_t Get() const;

    // Takes `bytes` and waits while the bucket owes. Returns at once without a limit, and as
    // soon as `cancel` is set.
    void Take(std::int64_t bytes, const std::atomic<bool>& cancel);

  private:
    // Credit for the time passed at the current rate; no more than a short burst is saved.
    void RefillLocked(std::chrono::steady_clock::time_point now);

    Clock clock_;
    Sleep sleep_;
    mutable std::mutex mutex_;
    std::int64_t rate_ = 0;
    double tokens_ = 0;  // bytes that may pass now; negative: owed
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace launcher::update
