/*
 * Runs the launcher's side of one gate connection. Feed collects bytes in token_buffer_ until a
 * token frame can be answered, then routes the rest through messages_ to SplitGatePayload. Restart
 * must be called for each new connection to return to the token state.
 */
#include "core/gate/gate_session.hpp"

#include <exception>

#include "core/text/encoding.hpp"

namespace launcher::gate {

GateSession::GateSession(HandshakeKeys keys) : keys_(std::move(keys)) {
    // Converting a sample text makes an unknown code page fail here rather than on the first
    // message.
    text::AnsiToUtf8("#", keys_.codepage);
}

void GateSession::Restart() {
    FNeedTokenID = true;
    token_buffer_.clear();
    messages_ = GateReceiveBuffer{};
}

GateSession::FeedResult GateSession::Feed(std::string_view bytes) {
    FeedResult result;
    if (!FNeedTokenID) {
        ReceiveMessages(bytes, result);
        return result;
    }
    token_buffer_ += bytes;
    // A frame whose token cannot be deciphered leaves FNeedTokenID set, so the loop takes the next
    // frame; it stops after the first answered token.
    while (FNeedTokenID) {
        const std::optional<std::string> body = TakeTokenFrame();
        if (!body)
            return result;
        try {
            result.answer = AnswerTokenChallenge(keys_, *body);
            FNeedTokenID = false;
        } catch (const std::exception&) {
            // A token that cannot be deciphered gets no answer; the gate may send another.
        }
    }
    // Bytes after the answered token frame may already hold gate frames; clear() gives the
    // moved-from buffer a defined empty state.
    const std::string rest = std::move(token_buffer_);
    token_buffer_.clear();
    ReceiveMessages(rest, result);
    return result;
}

std::optional<std::string> GateSession::TakeTokenFrame() {
    const std::size_t open = token_buffer_.find('#');
    if (open == std::string::npos) {
        token_buffer_.clear();
        return std::nullopt;
    }
    const std::size_t close = token_buffer_.find('!', open + 1);
    if (close == std::string::npos) {
        token_buffer_.erase(0, open);
        // A token frame that never closes must not grow without end.
        if (token_buffer_.size() > kMaxPendingBytes) token_buffer_.clear();
        return std::nullopt;
    }
    std::string body = token_buffer_.substr(open + 1, close - open - 1);
    token_buffer_.erase(0, close + 1);
    return body;
}

void GateSession::ReceiveMessages(std::string_view bytes, FeedResult& result) {
    for (const std::string& payload : messages_.Feed(bytes)) {
        if (auto message = SplitGatePayload(text::AnsiToUtf8(payload, keys_.codepage)))
            result.messages.push_back(std::move(*message));
    }
}

}  // namespace launcher::gate
