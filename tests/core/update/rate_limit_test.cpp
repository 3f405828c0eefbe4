// The bandwidth limit under a fake clock that its waits move on.
#include "core/update/rate_limit.hpp"

#include <gtest/gtest.h>

namespace launcher::update {
namespace {

constexpr std::int64_t kKb = 1024;

class Paced : public ::testing::Test {
  protected:
    // Pieces of `piece` bytes taken by two transfers in turn for `seconds` of the fake clock;
    // returns the bytes that passed.
    std::int64_t Transfer(double seconds, std::int64_t piece) {
        const auto end = now_ + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::duration<double>(seconds));
        std::int64_t passed = 0;
        while (now_ < end) {
            limit_.Take(piece, cancel_);
            passed += piece;
            now_ += std::chrono::microseconds(50);  // the work of handing the piece on
        }
        return passed;
    }

    std::chrono::steady_clock::time_point now_{std::chrono::seconds(1000)};
    std::int64_t longest_wait_ns_ = 0;
    std::function<void()> while_waiting_;  // what another thread does meanwhile
    std::atomic<bool> cancel_{false};
    RateLimit limit_{[this] { return now_; },
                     [this](std::chrono::nanoseconds pause) {
                         longest_wait_ns_ = std::max<std::int64_t>(longest_wait_ns_, pause.count());
                         now_ += pause;
                         if (while_waiting_)
                             while_waiting_();
                     }};
};

TEST_F(Paced, TheRateHoldsOverTimeAndAChangeTakesEffectAtOnce) {
    const struct {
        std::int64_t rate;
        std::int64_t piece;
    } cases[] = {{1024 * kKb, 16 * kKb}, {5 * 1024 * kKb, 512 * kKb}, {50 * kKb, 512 * kKb}};
    for (const auto& c : cases) {
        limit_.Set(c.rate);
        const double seconds = 10;
        const auto passed = static_cast<double>(Transfer(seconds, c.piece));
        // Within a piece and the short burst that may be saved.
        EXPECT_NEAR(passed, static_cast<double>(c.rate) * seconds,
                    static_cast<double>(c.piece) + 0.25 * static_cast<double>(c.rate))
            << c.rate << " B/s in pieces of " << c.piece;
        // However large a piece, a waiting transfer looks again within a slice.
        EXPECT_LE(longest_wait_ns_,
                  std::chrono::duration_cast<std::chrono::nanoseconds>(kRateLimitSlice).count());
    }
}

TEST_F(Paced, NoLimitNeverWaitsAndALiftedLimitOrCancelEndsAWait) {
    limit_.Set(0);
    const auto before = now_;
    EXPECT_EQ(Transfer(0.001, 1 << 20), 20 * (1 << 20));  // 20 pieces of 50 us each
    EXPECT_EQ(longest_wait_ns_, 0);
    EXPECT_EQ(now_ - before, std::chrono::microseconds(1000));

    // A transfer that would owe 100 s: the player lifts the limit during the first slice.
    limit_.Set(kKb);
    while_waiting_ = [this] { limit_.Set(0); };
    const auto waiting = now_;
    limit_.Take(100 * kKb, cancel_);
    EXPECT_LE(now_ - waiting, kRateLimitSlice);

    limit_.Set(kKb);
    while_waiting_ = {};
    longest_wait_ns_ = 0;
    cancel_ = true;
    limit_.Take(100 * kKb, cancel_);
    EXPECT_EQ(longest_wait_ns_, 0);
}

}  // namespace
}  // namespace launcher::update
