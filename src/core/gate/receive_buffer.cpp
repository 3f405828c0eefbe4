#include "core/gate/receive_buffer.hpp"

#include "core/gate/frame.hpp"

namespace launcher::gate {

std::vector<std::string> GateReceiveBuffer::Feed(std::string_view data) {
    buffer_ += data;
    std::vector<std::string> payloads;
    std::size_t position = 0;
    // Every cut either consumes a '!' or leaves a rest without one, so the loop ends.
    for (;;) {
        const std::string_view rest = std::string_view(buffer_).substr(position);
        if (rest.size() < 2 || rest.find('!') == std::string_view::npos) break;
        const FrameCut cut = CutFrameView(rest);
        position += cut.consumed;
        if (!cut.payload.empty()) {
            payloads.emplace_back(cut.payload);
        } else if (cut.consumed == 0 ||
                   std::string_view(buffer_).substr(position).find('!') == std::string_view::npos) {
            break;
        }
    }
    buffer_.erase(0, position);
    // A frame that never closes must not grow without end: its text is dropped.
    if (buffer_.size() > kMaxPendingBytes) buffer_.clear();
    return payloads;
}

}  // namespace launcher::gate
