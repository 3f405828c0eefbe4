// Gate stream and header decoding on arbitrary bytes: the receive buffer (CutFrame over and
// over) fed in pieces, the 6-bit decoders, and the header decoder on every 44-byte window.
// Encoding round trips must give the input back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/gate/coder_key.hpp"
#include "core/gate/frame.hpp"
#include "core/gate/receive_buffer.hpp"
#include "core/gate/text_codec.hpp"
#include "core/profile/profile.hpp"

namespace {

using namespace launcher::gate;

const launcher::profile::Profile& Settings() {
    return launcher::profile::Profile::Embedded();
}

const GateAlphabet& Alphabet() {
    static const GateAlphabet alphabet = LoadGateAlphabet(Settings());
    return alphabet;
}

const TMessageCoder& Coder() {
    static const TMessageCoder coder = CreateDefaultCoder(Settings());
    return coder;
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void FeedStream(std::string_view text) {
    // The first byte chooses the piece size, so frames are split at many positions.
    const std::size_t piece = text.empty() ? 1 : 1 + static_cast<unsigned char>(text[0]) % 16;
    GateReceiveBuffer buffer;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        for (const std::string& payload : buffer.Feed(text.substr(at, piece))) {
            if (const auto message = SplitGatePayload(payload)) {
                Coder().DecodeMessage(message->header);
            }
        }
    }
    Check(buffer.Pending().size() <= text.size());
}

void Decode(std::string_view text) {
    std::uint8_t header[TMessageCoder::kBlockBytes];
    Check(GateDecodeBytes(Alphabet(), text, header) <= sizeof header);
    GateDecodeText(Alphabet(), text);
    for (std::size_t at = 0; at + kGateHeaderLength <= text.size(); ++at) {
        Coder().DecodeMessage(text.substr(at, kGateHeaderLength));
    }
}

void RoundTrips(launcher::ByteView bytes) {
    Check(GateDecodeBytes(Alphabet(), GateEncodeBytes(Alphabet(), bytes)) ==
          launcher::Bytes(bytes.begin(), bytes.end()));
    if (bytes.size() < TDefaultMessage::kSize)
        return;
    const TDefaultMessage message = TDefaultMessage::Parse(bytes);
    Check(Coder().DecodeMessage(Coder().EncodeMessage(message, TMessageCoder::Filler{})) ==
          message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FeedStream(text);
    Decode(text);
    RoundTrips(launcher::ByteView(data, size));
    return 0;
}
