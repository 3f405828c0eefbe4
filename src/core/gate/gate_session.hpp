#pragma once
// The launcher's side of one gate stream, sans I/O: the adapter feeds it the bytes it reads
// and sends what it returns. The first frame of every connection is the gate's token
// challenge; after it has been answered, the stream carries gate messages.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/gate/frame.hpp"
#include "core/gate/handshake.hpp"
#include "core/gate/receive_buffer.hpp"

namespace launcher::gate {

class GateSession {
  public:
    struct FeedResult {
        // Payload of the token answer; the adapter frames it with the sequence digit and sends
        // it. Empty while no complete token frame has been answered.
        std::optional<std::string> answer;
        // Gate messages completed by the bytes fed, in order (payloads that carry no message
        // are left out).
        std::vector<GateMessageText> messages;
    };

    // Throws SettingError when the keys' code page is unknown.
    explicit GateSession(HandshakeKeys keys);

    // A new stream begins (connection attempt or disconnect): the next frame is a token again,
    // and unframed bytes of the old stream are dropped, since they cannot continue a frame of
    // the new one.
    void Restart();

    // Bytes as read from the socket, split anywhere. The token is taken from the first whole
    // "#...!" frame; a token that cannot be deciphered is dropped without an answer and the
    // next frame is taken as the token. Bytes after the answered token frame are gate frames.
    FeedResult Feed(std::string_view bytes);

    bool NeedTokenID() const { return FNeedTokenID; }
    // Bytes waiting for the rest of their frame.
    std::string Pending() const { return token_buffer_ + messages_.Pending(); }

  private:
    std::optional<std::string> TakeTokenFrame();
    void ReceiveMessages(std::string_view bytes, FeedResult& result);

    HandshakeKeys keys_;
    bool FNeedTokenID = true;
    std::string token_buffer_;
    GateReceiveBuffer messages_;  // FBufferStr
};

}  // namespace launcher::gate
