#pragma once
// The need tests of a run of update items, worked out ahead of the item being run on every
// core: the files are independent, and reading them is most of a run where little is out of
// date. Every test can be cancelled between blocks of its file.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/update/file_digest.hpp"

namespace launcher::update {

struct NeedQuery {
    std::filesystem::path file;
    std::string code;
};

class NeedTestsAhead {
  public:
    // Starts on the queries from the first one; an empty query is left to its item.
    NeedTestsAhead(std::vector<std::optional<NeedQuery>> queries,
                   const std::atomic<bool>* cancel);
    NeedTestsAhead(const NeedTestsAhead&) = delete;
    NeedTestsAhead& operator=(const NeedTestsAhead&) = delete;
    ~NeedTestsAhead();

    // The answer to query `index`, waiting for it; nothing for an empty query or one left
    // unanswered by a Stop.
    std::optional<NeedAnswer> Take(std::size_t index);
    // Ends the work in hand: an item is about to change files.
    void Stop();
    // Goes on from query `index` with fresh reads, forgetting every answer from there on.
    void StartAt(std::size_t index);

  private:
    void Work();
    bool Halted() const;

    const std::vector<std::optional<NeedQuery>> queries_;
    const std::atomic<bool>* cancel_;
    std::atomic<bool> halt_{false};
    std::mutex mutex_;
    std::condition_variable answered_;
    std::vector<std::optional<NeedAnswer>> answers_;
    std::size_t next_ = 0;
    unsigned running_ = 0;  // workers still taking queries
    std::vector<std::thread> workers_;
};

}  // namespace launcher::update
