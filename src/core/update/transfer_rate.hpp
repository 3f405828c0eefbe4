#pragma once
// The speed and time left a status line shows. The speed is an exponential average over a few
// seconds of the bytes counted, so a burst or a pause of one tick barely moves it; the time left
// is given only once that speed has held steady for a while, so it does not jump about.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/update/mirrors.hpp"

namespace launcher::update {

class TransferRate {
  public:
    explicit TransferRate(SteadyClock clock = &std::chrono::steady_clock::now);

    // The bytes done so far of `total` (0 or less: unknown). Call it as often as the status
    // line is drawn; fewer bytes than before (a new file counted from 0) starts measuring again.
    void Update(std::int64_t done, std::int64_t total);

    // Bytes per second; nothing until bytes have arrived for a second.
    std::optional<double> Speed() const;
    // Whole seconds left; nothing while the speed is not yet steady or the total is unknown.
    std::optional<std::int64_t> SecondsLeft() const;

  private:
    using TimePoint = std::chrono::steady_clock::time_point;
    void Restart(std::int64_t done, TimePoint now);

    SteadyClock clock_;
    std::optional<TimePoint> last_at_;
    std::int64_t last_done_ = 0;
    std::int64_t total_ = 0;
    bool measuring_ = false;     // bytes have arrived since the start
    TimePoint measured_since_{};  // the update before the first bytes
    std::int64_t done_since_ = 0;
    double speed_ = 0;
    double steady_speed_ = 0;  // the speed the steadiness is judged against
    TimePoint steady_since_{};
};

// Bytes as megabytes with two decimals, as a release plan's lines give them ("2.50").
std::string MegabytesText(std::int64_t bytes);

// A release plan's line, "需要下载 840.00 MB，已下载 120.00 MB，3.2 MB/s，剩余 3分45秒", without
// what is not known yet (the speed, the time left); `what` names a package, when there is one:
// "正在下载 mod_tarn.zip (120/840 MB)…".
std::string DownloadLine(const std::string& what, std::int64_t done, std::int64_t total,
                         const TransferRate& rate);

}  // namespace launcher::update
