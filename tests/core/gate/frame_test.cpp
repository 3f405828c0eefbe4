/*
 * Tests gate framing. CutFrame takes the text between a frame opener and a closer and keeps any
 * unfinished frame as the remainder. GateReceiveBuffer applies it to a stream arriving in
 * arbitrary chunks and must yield the same payloads however the stream is split. FrameSequence and
 * BuildGateFrame number outgoing frames, and SplitGatePayload separates a 44-character header from
 * the body.
 */
#include "core/gate/frame.hpp"

#include <gtest/gtest.h>

#include "core/gate/receive_buffer.hpp"

namespace launcher::gate {
namespace {

TEST(CutFrame, Steps) {
    struct Case {
        std::string source, payload, remainder;
    };
    // Text before an opener is dropped and a closer with no opener drops everything. "#!#AAA!"
    // yields the empty payload and keeps "#AAA!" for the next call. In "#A#B!C" the first '#'
    // opens, so the inner one belongs to the payload.
    const Case cases[] = {
        {"", "", ""},           {"#", "", "#"},        {"x", "", ""},
        {"!", "", ""},          {"#AAA!", "AAA", ""},  {"xx#AAA!", "AAA", ""},
        {"#AAA", "", "#AAA"},   {"x#AAA", "", "#AAA"}, {"#!#AAA!", "", "#AAA!"},
        {"AAA!", "", ""},       {"AAA!#", "", "#"},    {"#AAA!#BB", "AAA", "#BB"},
        {"#A#B!C", "A#B", "C"}, {"!x#A!", "A", ""},
    };
    for (const auto& c : cases) {
        const CutFrameResult result = CutFrame(c.source);
        EXPECT_EQ(result.payload, c.payload) << c.source;
        EXPECT_EQ(result.remainder, c.remainder) << c.source;
    }
}

TEST(CutFrame, OtherDelimiters) {
    const CutFrameResult result = CutFrame("..<ab>rest", '<', '>');
    EXPECT_EQ(result.payload, "ab");
    EXPECT_EQ(result.remainder, "rest");
}

// Concatenates the payloads of every piece in feed order.
std::vector<std::string> FeedAll(GateReceiveBuffer& buffer, const std::vector<std::string>& parts) {
    std::vector<std::string> payloads;
    for (const auto& part : parts) {
        for (auto& payload : buffer.Feed(part))
            payloads.push_back(std::move(payload));
    }
    return payloads;
}

TEST(GateReceiveBuffer, SameFramesAtEverySplit) {
    struct Case {
        std::string stream;
        std::vector<std::string> payloads;
        std::string pending;
    };
    // The buffer skips empty "#!" frames and junk such as "b!", so "!!#a!b!#!#c!" gives just "a"
    // and "c".
    const Case cases[] = {
        {"xx#AAA!", {"AAA"}, ""},
        {"#AAA", {}, "#AAA"},
        {"#!#AAA!", {"AAA"}, ""},
        {"AAA!", {}, ""},
        {"#one!#two!junk!#three!#par", {"one", "two", "three"}, "#par"},
        {"!!#a!b!#!#c!", {"a", "c"}, ""},
        {"#", {}, "#"},
    };
    for (const auto& c : cases) {
        GateReceiveBuffer whole;
        EXPECT_EQ(whole.Feed(c.stream), c.payloads) << c.stream;
        EXPECT_EQ(whole.Pending(), c.pending) << c.stream;

        std::vector<std::string> bytes;
        for (char ch : c.stream)
            bytes.emplace_back(1, ch);
        GateReceiveBuffer byte_by_byte;
        EXPECT_EQ(FeedAll(byte_by_byte, bytes), c.payloads) << c.stream;
        EXPECT_EQ(byte_by_byte.Pending(), c.pending) << c.stream;

        // Splits at 0 and at the full length feed an empty piece, which must change nothing.
        for (std::size_t split = 0; split <= c.stream.size(); ++split) {
            GateReceiveBuffer two_parts;
            EXPECT_EQ(FeedAll(two_parts, {c.stream.substr(0, split), c.stream.substr(split)}),
                      c.payloads)
                << c.stream << " split at " << split;
            EXPECT_EQ(two_parts.Pending(), c.pending) << c.stream << " split at " << split;
        }
    }
}

TEST(FrameSequence, DigitsOfSuccessiveFrames) {
    FrameSequence sequence;
    std::string digits;
    // The digit after '#' counts 0 to 9, then wraps to 1 instead of 0, giving "0123456789",
    // "123456789", "1".
    for (int frame = 0; frame < 20; ++frame) {
        digits += BuildGateFrame(sequence, "")[1];
        sequence.Advance();
    }
    EXPECT_EQ(digits, "01234567891234567891");
}

TEST(BuildGateFrame, Layout) {
    FrameSequence sequence;
    // Layout is '#', the sequence digit, the payload, then '!'.
    EXPECT_EQ(BuildGateFrame(sequence, "payload"), "#0payload!");
    sequence.Advance();
    EXPECT_EQ(BuildGateFrame(sequence, ""), "#1!");
}

TEST(SplitGatePayload, Classification) {
    const std::string header(44, 'H');
    // Empty, '+'-marked and 43-character payloads are all rejected.
    EXPECT_FALSE(SplitGatePayload(""));
    EXPECT_FALSE(SplitGatePayload("+ab"));
    EXPECT_FALSE(SplitGatePayload("+" + header));
    EXPECT_FALSE(SplitGatePayload(header.substr(1)));

    const auto exact = SplitGatePayload(header);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->header, header);
    EXPECT_EQ(exact->body, "");

    const auto with_body = SplitGatePayload(header + "body");
    ASSERT_TRUE(with_body);
    EXPECT_EQ(with_body->header, header);
    EXPECT_EQ(with_body->body, "body");
}

}  // namespace
}  // namespace launcher::gate
