#include "core/update/need_tests.hpp"

#include <algorithm>

namespace launcher::update {

NeedTestsAhead::NeedTestsAhead(std::vector<std::optional<NeedQuery>> queries,
                               const std::atomic<bool>* cancel)
    : queries_(std::move(queries)), cancel_(cancel), answers_(queries_.size()) {
    StartAt(0);
}

NeedTestsAhead::~NeedTestsAhead() {
    Stop();
}

bool NeedTestsAhead::Halted() const {
    return halt_ || (cancel_ && cancel_->load());
}

void NeedTestsAhead::StartAt(std::size_t index) {
    Stop();
    {
        std::lock_guard lock(mutex_);
        std::fill(answers_.begin() + static_cast<std::ptrdiff_t>(std::min(index, answers_.size())),
                  answers_.end(), std::nullopt);
        next_ = index;
        // The item being run waits for its answer, so every core can read.
        running_ = std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
    }
    for (unsigned i = 0; i < running_; ++i)
        workers_.emplace_back([this] { Work(); });
}

void NeedTestsAhead::Stop() {
    halt_ = true;
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
    halt_ = false;
}

void NeedTestsAhead::Work() {
    for (;;) {
        std::size_t index;
        {
            std::lock_guard lock(mutex_);
            while (next_ < queries_.size() && !queries_[next_])
                ++next_;
            if (next_ >= queries_.size() || Halted()) {
                --running_;
                answered_.notify_all();
                return;
            }
            index = next_++;
        }
        const NeedQuery& query = *queries_[index];
        const NeedAnswer answer = TestNeed(query.file, query.code, [this] { return Halted(); });
        std::lock_guard lock(mutex_);
        answers_[index] = answer;
        answered_.notify_all();
    }
}

std::optional<NeedAnswer> NeedTestsAhead::Take(std::size_t index) {
    if (index >= queries_.size() || !queries_[index])
        return std::nullopt;
    std::unique_lock lock(mutex_);
    // Queries are taken in order, so while a worker runs this one is answered sooner or later.
    answered_.wait(lock, [&] { return answers_[index] || running_ == 0; });
    const std::optional<NeedAnswer> answer = answers_[index];
    // A read halted by Stop says nothing about the file: its item tests itself.
    if (answer == NeedAnswer::kCancelled && !(cancel_ && cancel_->load()))
        return std::nullopt;
    return answer;
}

}  // namespace launcher::update
