// Speed and time left under a fake clock: smoothed over seconds, time left only once steady.
#include "core/update/transfer_rate.hpp"

#include <gtest/gtest.h>

namespace launcher::update {
namespace {

using std::chrono::milliseconds;
constexpr std::int64_t kMb = 1048576;

// Drives a TransferRate with a UI tick of 30 ms and bytes arriving as `arrive` says.
class Ticks {
  public:
    Ticks() : rate_([this] { return now_; }) {}

    // `seconds` of ticks; every `burst` ms `rate` bytes/s worth of that span arrive at once.
    void Run(double seconds, double rate, int burst_ms = 30) {
        for (int ms = 0; ms < seconds * 1000; ms += 30) {
            now_ += milliseconds(30);
            since_burst_ += 30;
            if (since_burst_ >= burst_ms) {
                done_ += static_cast<std::int64_t>(rate * since_burst_ / 1000.0);
                since_burst_ = 0;
            }
            rate_.Update(done_, total_);
        }
    }

    TransferRate rate_;
    std::chrono::steady_clock::time_point now_{};
    std::int64_t done_ = 0;
    std::int64_t total_ = 100 * kMb;
    int since_burst_ = 0;
};

TEST(TransferRate, SpeedIsSmoothedAndTimeLeftWaitsUntilItIsSteady) {
    Ticks ticks;
    ticks.rate_.Update(0, ticks.total_);
    EXPECT_FALSE(ticks.rate_.Speed());
    ticks.Run(1.0, 2.0 * kMb);
    ASSERT_TRUE(ticks.rate_.Speed());
    EXPECT_FALSE(ticks.rate_.SecondsLeft());  // too early to say
    ticks.Run(3.0, 2.0 * kMb);
    ASSERT_TRUE(ticks.rate_.SecondsLeft());
    const double left = static_cast<double>(ticks.total_ - ticks.done_) / (2.0 * kMb);
    EXPECT_NEAR(static_cast<double>(*ticks.rate_.SecondsLeft()), left, 0.05 * left + 1);

    // Four times faster: the old estimate is dropped until the new speed holds.
    ticks.Run(0.5, 8.0 * kMb);
    EXPECT_FALSE(ticks.rate_.SecondsLeft());
    ticks.Run(10.0, 8.0 * kMb);
    ASSERT_TRUE(ticks.rate_.SecondsLeft());
    EXPECT_NEAR(*ticks.rate_.Speed(), 8.0 * kMb, 0.05 * 8 * kMb);
}

TEST(TransferRate, BurstsAndPausesOfATickBarelyMoveTheSpeed) {
    Ticks ticks;
    ticks.total_ = 1000 * kMb;
    ticks.Run(6.0, 3.0 * kMb, 300);  // a tenth of a second's bytes, then nothing for 270 ms
    double lowest = 1e18;
    double highest = 0;
    for (int i = 0; i < 100; ++i) {
        ticks.Run(0.03, 3.0 * kMb, 300);
        lowest = std::min(lowest, *ticks.rate_.Speed());
        highest = std::max(highest, *ticks.rate_.Speed());
    }
    EXPECT_GT(lowest, 0.85 * 3 * kMb);
    EXPECT_LT(highest, 1.15 * 3 * kMb);
    EXPECT_TRUE(ticks.rate_.SecondsLeft());
}

TEST(TransferRate, FewerBytesThanBeforeStartsMeasuringAgain) {
    Ticks ticks;
    ticks.Run(5.0, 1.0 * kMb);
    ASSERT_TRUE(ticks.rate_.SecondsLeft());
    ticks.done_ = 0;  // the next file
    ticks.rate_.Update(0, ticks.total_);
    EXPECT_FALSE(ticks.rate_.Speed());
    EXPECT_FALSE(ticks.rate_.SecondsLeft());
}

TEST(TransferRate, StatusLine) {
    Ticks ticks;
    ticks.total_ = 840 * kMb;
    EXPECT_EQ(DownloadLine("", 0, ticks.total_, ticks.rate_), "需要下载 840.00 MB，已下载 0.00 MB");
    ticks.done_ = 88 * kMb;
    ticks.rate_.Update(ticks.done_, ticks.total_);
    ticks.Run(1.0, 3.2 * kMb);
    EXPECT_EQ(DownloadLine("", ticks.done_, ticks.total_, ticks.rate_), "需要下载 840.00 MB，已下载 91.26 MB，3.2 MB/s");
    ticks.Run(9.0, 3.2 * kMb);
    EXPECT_EQ(DownloadLine("", ticks.done_, ticks.total_, ticks.rate_),
              "需要下载 840.00 MB，已下载 120.06 MB，3.2 MB/s，剩余 3分45秒");
    EXPECT_EQ(DownloadLine("mod_tarn.zip", 5 * kMb / 2, 10 * kMb, TransferRate()),
              "正在下载 mod_tarn.zip (2.5/10.0 MB)");
}

}  // namespace
}  // namespace launcher::update
