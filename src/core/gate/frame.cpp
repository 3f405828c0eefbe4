/*
 * Cuts gate frames out of received text, builds launcher frames, and splits message payloads into
 * header and body; CutFrame is CutFrameView with copies.
 */
#include "core/gate/frame.hpp"

namespace launcher::gate {

FrameCut CutFrameView(std::string_view source, char open, char close) {
    // Example: "ab#xy!cd" gives payload "xy" and consumes 6, leaving "cd"; "ab#x" consumes 2,
    // keeping "#x".
    const std::size_t first_open = source.size() >= 2 ? source.find(open) : std::string_view::npos;
    if (first_open == std::string_view::npos) {
        // A lone `open` waits for more data; any other text outside a frame is discarded.
        const bool lone_open = source.size() == 1 && source[0] == open;
        return {{}, lone_open ? 0 : source.size()};
    }
    const std::size_t end = source.find(close, first_open + 1);
    if (end == std::string_view::npos) return {{}, first_open};  // incomplete: kept from `open`
    return {source.substr(first_open + 1, end - first_open - 1), end + 1};
}

CutFrameResult CutFrame(std::string_view source, char open, char close) {
    const FrameCut cut = CutFrameView(source, open, close);
    return {std::string(cut.payload), std::string(source.substr(cut.consumed))};
}

std::string BuildGateFrame(const FrameSequence& sequence, std::string_view payload) {
    // Code() is a uint8_t, which to_string takes as an integer, so the digit appears as text, not
    // as a raw byte.
    std::string frame = "#" + std::to_string(sequence.Code());
    frame += payload;
    frame += '!';
    return frame;
}

std::optional<GateMessageText> SplitGatePayload(std::string_view payload) {
    // Example: a 50-character payload gives a 44-character header and a 6-character body.
    if (payload.empty() || payload.front() == '+' || payload.size() < kGateHeaderLength) {
        return std::nullopt;
    }
    return GateMessageText{std::string(payload.substr(0, kGateHeaderLength)),
                           std::string(payload.substr(kGateHeaderLength))};
}

}  // namespace launcher::gate
