#pragma once
// Work spread over a few threads, the calling thread among them.

#include <cstddef>
#include <functional>

namespace launcher {

// Calls `work(index, worker)` for each index below `count`, handing the indices out in order to
// `workers` threads; the calling thread is worker 0. Stops handing out once `stop` (when given)
// says so. Returns how many indices were handed out. The first exception thrown by `work` is
// thrown again once every thread has ended; no index is handed out after it.
std::size_t ForEachIndex(std::size_t count, std::size_t workers,
                         const std::function<void(std::size_t index, std::size_t worker)>& work,
                         const std::function<bool()>& stop = {});

}  // namespace launcher
