#include "core/gate/frame.hpp"

namespace launcher::gate {

CutFrameResult CutFrame(std::string_view source, char open, char close) {
    CutFrameResult result;
    std::string_view rest;
    bool dropped_open = false;
    if (source.size() >= 2) {
        const std::size_t first_open = source.find(open);
        if (first_open != std::string_view::npos) {
            rest = source.substr(first_open + 1);
            dropped_open = true;
        }
    }
    if (!dropped_open) {
        if (source.size() == 1 && source[0] == open)
            result.remainder = std::string(source);
        return result;
    }
    const std::size_t end = rest.find(close);
    if (end == std::string_view::npos) {
        result.remainder = std::string(1, open) + std::string(rest);
    } else {
        result.payload = std::string(rest.substr(0, end));
        result.remainder = std::string(rest.substr(end + 1));
    }
    return result;
}

std::string BuildGateFrame(const FrameSequence& sequence, std::string_view payload) {
    std::string frame = "#" + std::to_string(sequence.Code());
    frame += payload;
    frame += '!';
    return frame;
}

std::optional<GateMessageText> SplitGatePayload(std::string_view payload) {
    if (payload.empty() || payload.front() == '+' || payload.size() < kGateHeaderLength) {
        return std::nullopt;
    }
    return GateMessageText{std::string(payload.substr(0, kGateHeaderLength)),
                           std::string(payload.substr(kGateHeaderLength))};
}

}  // namespace launcher::gate
