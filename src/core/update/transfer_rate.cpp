#include "core/update/transfer_rate.hpp"

#include <cmath>
#include <cstdio>

namespace launcher::update {

namespace {

// How long the average looks back: long enough to ride out bursts, short enough to follow a
// real change (a mirror switch, a new limit) within a few seconds.
constexpr double kAverageSeconds = 2.5;
// The time left waits for this much measuring, and for the speed to stay within kSteadyBand of
// itself for kSteadyFor.
constexpr auto kShowSpeedAfter = std::chrono::seconds(1);
constexpr auto kMeasureFirst = std::chrono::seconds(3);
constexpr auto kSteadyFor = std::chrono::seconds(2);
constexpr double kSteadyBand = 0.25;

double Seconds(std::chrono::steady_clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

// Whole MB for a large run, tenths for a small one, where whole MB would hardly move.
std::string Mb(std::int64_t bytes, std::int64_t total) {
    char text[32];
    std::snprintf(text, sizeof text, total >= 100 * 1048576LL ? "%.0f" : "%.1f",
                  static_cast<double>(bytes) / 1048576.0);
    return text;
}

std::string Duration(std::int64_t seconds) {
    if (seconds >= 3600)
        return std::to_string(seconds / 3600) + "小时" + std::to_string(seconds % 3600 / 60) + "分";
    if (seconds >= 60)
        return std::to_string(seconds / 60) + "分" + std::to_string(seconds % 60) + "秒";
    return std::to_string(seconds) + "秒";
}

std::string Speed(double bytes_per_second) {
    char text[32];
    if (bytes_per_second >= 1048576.0)
        std::snprintf(text, sizeof text, "%.1f MB/s", bytes_per_second / 1048576.0);
    else
        std::snprintf(text, sizeof text, "%.0f KB/s", bytes_per_second / 1024.0);
    return text;
}

}  // namespace

std::string MegabytesText(std::int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(bytes) / 1048576.0);
    return text;
}

TransferRate::TransferRate(SteadyClock clock) : clock_(std::move(clock)) {}

void TransferRate::Restart(std::int64_t done, TimePoint now) {
    last_at_ = now;
    last_done_ = done;
    measuring_ = false;
    speed_ = 0;
    steady_speed_ = 0;
}

// Until the average's time span has passed, the speed is simply every byte since the first
// over the time since: the first burst must not seed the average with a burst's rate.
void TransferRate::Update(std::int64_t done, std::int64_t total) {
    const TimePoint now = clock_();
    total_ = total;
    if (!last_at_ || done < last_done_) {
        Restart(done, now);
        return;
    }
    const double span = Seconds(now - *last_at_);
    if (span <= 0)
        return;
    if (!measuring_ && done > last_done_) {
        measuring_ = true;
        measured_since_ = *last_at_;
        done_since_ = last_done_;
        steady_since_ = now;
    }
    const double sample = static_cast<double>(done - last_done_) / span;
    last_at_ = now;
    last_done_ = done;
    if (!measuring_)
        return;
    const double measured = Seconds(now - measured_since_);
    if (measured < kAverageSeconds)
        speed_ = static_cast<double>(done - done_since_) / measured;
    else
        speed_ += (1.0 - std::exp(-span / kAverageSeconds)) * (sample - speed_);
    if (std::abs(speed_ - steady_speed_) > kSteadyBand * steady_speed_ || steady_speed_ <= 0) {
        steady_speed_ = speed_;
        steady_since_ = now;
    }
}

std::optional<double> TransferRate::Speed() const {
    if (!measuring_ || *last_at_ - measured_since_ < kShowSpeedAfter)
        return std::nullopt;
    return speed_;
}

std::optional<std::int64_t> TransferRate::SecondsLeft() const {
    const std::optional<double> speed = Speed();
    if (!speed || *speed <= 0 || total_ <= 0)
        return std::nullopt;
    if (*last_at_ - measured_since_ < kMeasureFirst || *last_at_ - steady_since_ < kSteadyFor)
        return std::nullopt;
    const double left = static_cast<double>(std::max<std::int64_t>(total_ - last_done_, 0));
    return static_cast<std::int64_t>(std::ceil(left / *speed));
}

std::string DownloadLine(const std::string& what, std::int64_t done, std::int64_t total,
                         const TransferRate& rate) {
    std::string line;
    if (what.empty()) {
        line = "需要下载 " + MegabytesText(total) + " MB，已下载 " + MegabytesText(done) + " MB";
    } else {
        line = "正在下载 " + what + " (" + Mb(done, total) + "/" + Mb(total, total) + " MB)";
    }
    if (const auto speed = rate.Speed())
        line += "，" + Speed(*speed);
    if (const auto left = rate.SecondsLeft())
        line += "，剩余 " + Duration(*left);
    return line;
}

}  // namespace launcher::update
