#pragma once
// What the package worker and the UI timer share: the status text under a mutex, the pipeline
// state, the current job and its index. The worker writes them; the timer polls them.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace launcher::update {

class TDownLoadFile;

enum class PipelineState : std::uint8_t {
    kGetInfo = 1,
    kDownloading = 2,
    kFinishing = 3,
    kDone = 5,
    kClosed = 6,
};

class PipelineShared {
  public:
    std::string StatusText() const {
        std::lock_guard lock(mutex_);
        return status_text_;
    }
    void SetStatusText(std::string text) {
        std::lock_guard lock(mutex_);
        status_text_ = std::move(text);
    }

    std::atomic<PipelineState> state{PipelineState::kGetInfo};
    // Cleared by the worker before it moves on to Finishing.
    std::atomic<const TDownLoadFile*> current_job{nullptr};
    std::atomic<std::int32_t> current_index{0};
    // A manifest update counts bytes of its plan instead of jobs: all of it and the current
    // file's. The totals stay zero in a package run.
    std::atomic<std::int64_t> plan_done{0};
    std::atomic<std::int64_t> plan_total{0};
    std::atomic<std::int64_t> file_done{0};
    std::atomic<std::int64_t> file_total{0};

  private:
    mutable std::mutex mutex_;
    std::string status_text_;
};

}  // namespace launcher::update
