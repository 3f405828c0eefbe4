#pragma once
// Work in independent pieces that are made on two threads but used in order: the caller uses
// each piece as soon as it is made, while a worker thread makes the ones after it.

#include <cstddef>
#include <functional>

namespace launcher {

// Calls make(i) once for each i < count, on the calling thread or one worker thread, two at a
// time, roughly in order; and use(i) on the calling thread in order, each once make(i) has
// returned. Between uses the caller makes pieces itself rather than wait. A single piece is
// made and used on the calling thread alone. An exception from make or use stops the making
// and is passed on once the worker has stopped.
void MakeAndUseInOrder(std::size_t count, const std::function<void(std::size_t)>& make,
                       const std::function<void(std::size_t)>& use);

}  // namespace launcher
