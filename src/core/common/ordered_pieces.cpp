#include "core/common/ordered_pieces.hpp"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace launcher {

namespace {

class Pieces {
  public:
    Pieces(std::size_t count, const std::function<void(std::size_t)>& make)
        : count_(count), make_(make), made_(count, false) {}

    // Makes the next piece nobody has claimed; false when none is left or making has stopped.
    bool MakeNext() {
        if (stopped_.load())
            return false;
        const std::size_t index = next_.fetch_add(1);
        if (index >= count_)
            return false;
        make_(index);
        {
            std::lock_guard lock(mutex_);
            made_[index] = true;
        }
        changed_.notify_all();
        return true;
    }

    // The worker's loop: a failure is handed to the caller, which is waiting for it or will be.
    void MakeAll() {
        try {
            while (MakeNext()) {
            }
        } catch (...) {
            stopped_ = true;
            {
                std::lock_guard lock(mutex_);
                failure_ = std::current_exception();
            }
            changed_.notify_all();
        }
    }

    // Makes later pieces while piece `index` is still being made elsewhere.
    void AwaitMade(std::size_t index) {
        while (!IsMade(index)) {
            if (MakeNext())
                continue;
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return made_[index] || failure_; });
        }
    }

    void Stop() { stopped_ = true; }

  private:
    bool IsMade(std::size_t index) {
        std::lock_guard lock(mutex_);
        if (failure_)
            std::rethrow_exception(failure_);
        return made_[index];
    }

    const std::size_t count_;
    const std::function<void(std::size_t)>& make_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> made_;
    std::exception_ptr failure_;
};

// Stops and joins the worker on every way out.
class Worker {
  public:
    explicit Worker(Pieces& pieces) : pieces_(pieces) {
        try {
            thread_ = std::thread([&pieces] { pieces.MakeAll(); });
        } catch (const std::system_error&) {
            // No thread to be had: the caller makes every piece itself.
        }
    }
    ~Worker() {
        pieces_.Stop();
        if (thread_.joinable())
            thread_.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

  private:
    Pieces& pieces_;
    std::thread thread_;
};

}  // namespace

void MakeAndUseInOrder(std::size_t count, const std::function<void(std::size_t)>& make,
                       const std::function<void(std::size_t)>& use) {
    if (count == 1) {
        make(0);
        use(0);
        return;
    }
    Pieces pieces(count, make);
    const Worker worker(pieces);
    for (std::size_t index = 0; index < count; ++index) {
        pieces.AwaitMade(index);
        use(index);
    }
}

}  // namespace launcher
