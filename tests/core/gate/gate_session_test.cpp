/*
 * Tests GateSession. A new session waits for a token frame and answers it with the handshake keys.
 * After that, each later frame is split into a GateMessageText, while control and short frames are
 * dropped. Results must not depend on where the stream is cut into reads. Restart clears the
 * buffered text and waits for a token again.
 */
#include "core/gate/gate_session.hpp"

#include <gtest/gtest.h>

#include "core/gate/message_coder.hpp"
#include "core/gate/text_codec.hpp"
#include "gate_fixture.hpp"

namespace launcher::gate {
namespace {

using testing::TestAlphabet;

// Alphabet, handshake password one, password two, then the ANSI codepage.
HandshakeKeys TestKeys() {
    return {TestAlphabet(), "handshake-one", "handshake-two", "CP936"};
}

// A token challenge wrapped in the gate's '#' and '!' frame markers.
std::string TokenFrame(const std::string& token) {
    return "#" + EncodeTokenChallenge(TestKeys(), token) + "!";
}

// A header carrying the given Ident; the session's messages are compared with this text verbatim.
std::string Header(std::uint16_t ident) {
    const TMessageCoder coder(TestAlphabet(), "coder");
    // The coding is randomised, and the test alphabet holds '+', which starts a control
    // payload the session drops: such a header would not be a message.
    std::string header;
    do {
        header = coder.EncodeMessage(TDefaultMessage{0, ident, 0, 0, 0});
    } while (header.front() == '+');
    return header;
}

// Everything a session hands out for a stream fed in the given pieces.
struct Collected {
    std::vector<std::string> answers;
    std::vector<GateMessageText> messages;
    // Stays 0 if no answer arrives, so check answers first.
    std::size_t answered_at = 0;  // index of the piece that produced the first answer
};

Collected FeedPieces(GateSession& session, const std::vector<std::string>& pieces) {
    Collected out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        auto result = session.Feed(pieces[i]);
        if (result.answer) {
            if (out.answers.empty())
                out.answered_at = i;
            out.answers.push_back(*result.answer);
        }
        for (auto& message : result.messages)
            out.messages.push_back(std::move(message));
    }
    return out;
}

// The answer comes from the piece that completes the frame: the first piece only when it holds the
// whole frame, otherwise the second, including split 0 where the first piece is empty.
TEST(GateSession, AnswersATokenFrameSplitAtEveryPoint) {
    const std::string frame = TokenFrame("token-42");
    for (std::size_t split = 0; split <= frame.size(); ++split) {
        GateSession session(TestKeys());
        const auto got = FeedPieces(session, {frame.substr(0, split), frame.substr(split)});
        ASSERT_EQ(got.answers.size(), 1u) << split;
        EXPECT_EQ(got.answered_at, split == frame.size() ? 0u : 1u) << split;
        EXPECT_TRUE(IsTokenAnswerCorrect(TestKeys(), "token-42", got.answers[0])) << split;
        EXPECT_FALSE(session.NeedTokenID());
        EXPECT_EQ(session.Pending(), "");
    }
}

TEST(GateSession, AnswersATokenFedOneByteAtATime) {
    // Junk before the frame is dropped, and the answer comes on the final '!' byte.
    const std::string frame = "xx" + TokenFrame("one byte");
    GateSession session(TestKeys());
    std::vector<std::string> pieces;
    for (const char c : frame)
        pieces.emplace_back(1, c);
    const auto got = FeedPieces(session, pieces);
    ASSERT_EQ(got.answers.size(), 1u);
    EXPECT_EQ(got.answered_at, frame.size() - 1);
    EXPECT_TRUE(IsTokenAnswerCorrect(TestKeys(), "one byte", got.answers[0]));
}

TEST(GateSession, MessagesAfterTheTokenAtEveryPoint) {
    const std::string header = Header(504);
    // After the token come a message with a body, a '+' control payload, a payload shorter than a
    // header and a bare header; only the first and last become messages.
    const std::string stream =
        TokenFrame("t") + "#" + header + "body!#+GOOD!#short!#" + header + "!";
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        GateSession session(TestKeys());
        const auto got = FeedPieces(session, {stream.substr(0, split), stream.substr(split)});
        ASSERT_EQ(got.answers.size(), 1u) << split;
        ASSERT_EQ(got.messages.size(), 2u) << split;
        EXPECT_EQ(got.messages[0].header, header);
        EXPECT_EQ(got.messages[0].body, "body");
        EXPECT_EQ(got.messages[1].header, header);
        EXPECT_EQ(got.messages[1].body, "");
    }
}

TEST(GateSession, CorruptTokenGetsNoAnswerAndTheNextFrameIsTheToken) {
    GateSession session(TestKeys());
    // The text is gate-encoded but is not Base64, so the token cannot be deciphered.
    const std::string corrupt = "#" + GateEncodeText(TestAlphabet(), "not*base64") + "!";
    auto result = session.Feed(corrupt);
    EXPECT_FALSE(result.answer);
    EXPECT_TRUE(session.NeedTokenID());
    EXPECT_EQ(session.Pending(), "");

    result = session.Feed(TokenFrame("second"));
    ASSERT_TRUE(result.answer);
    EXPECT_TRUE(IsTokenAnswerCorrect(TestKeys(), "second", *result.answer));

    // Both in one read: the corrupt one is skipped, the valid one answered.
    GateSession both(TestKeys());
    // The corrupt frame is consumed within the same read, so the valid token after it is still
    // answered.
    result = both.Feed(corrupt + TokenFrame("third"));
    ASSERT_TRUE(result.answer);
    EXPECT_TRUE(IsTokenAnswerCorrect(TestKeys(), "third", *result.answer));
}

TEST(GateSession, RestartDropsTheOldStreamAndAwaitsATokenAgain) {
    GateSession session(TestKeys());
    ASSERT_TRUE(session.Feed(TokenFrame("first")).answer);
    // Without Restart this leftover '#' would open a frame, and the next token would be read as
    // part of it.
    session.Feed("#" + Header(1));  // a frame cut off by the disconnect
    session.Restart();
    EXPECT_TRUE(session.NeedTokenID());
    EXPECT_EQ(session.Pending(), "");
    session.Feed("#partial-tok");
    // A half-received token is dropped too, so the fresh challenge starts clean.
    session.Restart();
    const auto result = session.Feed(TokenFrame("next"));
    ASSERT_TRUE(result.answer);
    EXPECT_TRUE(IsTokenAnswerCorrect(TestKeys(), "next", *result.answer));
}

TEST(GateSession, TextWithoutAFrameIsDiscardedWhileTheTokenIsAwaited) {
    GateSession session(TestKeys());
    // A closer with no opener discards the whole read, so nothing is pending.
    EXPECT_FALSE(session.Feed("no frame here!").answer);
    EXPECT_EQ(session.Pending(), "");
    EXPECT_FALSE(session.Feed("junk#abc").answer);
    // Only the unfinished frame from its opener onward is kept.
    EXPECT_EQ(session.Pending(), "#abc");
    EXPECT_TRUE(session.NeedTokenID());
}

}  // namespace
}  // namespace launcher::gate
