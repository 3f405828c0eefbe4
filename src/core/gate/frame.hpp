#pragma once
// Frames on the gate's TCP stream. Launcher to gate: '#', one sequence digit, the payload, '!'.
// Gate to launcher: '#', the payload, '!'.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace launcher::gate {

struct CutFrameResult {
    std::string payload;
    std::string remainder;
};

// Takes the first frame out of `source`. Text before the first `open` is discarded; an
// incomplete frame is kept whole in the remainder until more data arrives; text without any
// `open` (except a lone `open` character) is discarded.
CutFrameResult CutFrame(std::string_view source, char open = '#', char close = '!');

// The same cut without copies: the remainder is always a suffix of `source`, so the cut is the
// payload and how many leading characters it consumed.
struct FrameCut {
    std::string_view payload;
    std::size_t consumed = 0;
};
FrameCut CutFrameView(std::string_view source, char open = '#', char close = '!');

// The sequence digit of launcher frames: 0 for the first frame of a process, then 1..9 and
// from 9 back to 1. It is not reset when the connection is made again.
class FrameSequence {
  public:
    std::uint8_t Code() const { return code_; }
    // Called after a frame carrying Code() has been sent.
    void Advance() { code_ = code_ >= 9 ? 1 : static_cast<std::uint8_t>(code_ + 1); }

  private:
    std::uint8_t code_ = 0;
};

// "#" + the sequence's current digit + payload + "!". The caller advances the sequence once the
// frame has been sent.
std::string BuildGateFrame(const FrameSequence& sequence, std::string_view payload);

// A gate payload that carries a message: the 44-character encoded header and the body.
struct GateMessageText {
    std::string header;
    std::string body;
};

inline constexpr std::size_t kGateHeaderLength = 44;

// Payloads starting with '+' and payloads shorter than a header carry no message.
std::optional<GateMessageText> SplitGatePayload(std::string_view payload);

}  // namespace launcher::gate
