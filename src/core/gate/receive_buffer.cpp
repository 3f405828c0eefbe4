#include "core/gate/receive_buffer.hpp"

#include "core/gate/frame.hpp"

namespace launcher::gate {

std::vector<std::string> GateReceiveBuffer::Feed(std::string_view data) {
    buffer_ += data;
    std::vector<std::string> payloads;
    // Every cut either consumes a '!' or leaves a buffer without one, so the loop ends.
    while (buffer_.size() >= 2 && buffer_.find('!') != std::string::npos) {
        CutFrameResult cut = CutFrame(buffer_);
        buffer_ = std::move(cut.remainder);
        if (!cut.payload.empty()) {
            payloads.push_back(std::move(cut.payload));
        } else if (buffer_.find('!') == std::string::npos) {
            break;
        }
    }
    return payloads;
}

}  // namespace launcher::gate
