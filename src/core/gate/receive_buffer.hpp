#pragma once
// The launcher's receive buffer for gate frames: data arrives in pieces of any size and leaves
// as whole payloads, in order.

#include <string>
#include <string_view>
#include <vector>

namespace launcher::gate {

// No gate frame comes near this; pending text beyond it is dropped.
inline constexpr std::size_t kMaxPendingBytes = 64 * 1024;

class GateReceiveBuffer {
  public:
    // Appends `data` and returns the non-empty payloads of every frame completed by it.
    std::vector<std::string> Feed(std::string_view data);
    // Text waiting for the rest of its frame.
    const std::string& Pending() const { return buffer_; }

  private:
    std::string buffer_;
};

}  // namespace launcher::gate
