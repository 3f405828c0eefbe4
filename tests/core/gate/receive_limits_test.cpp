/*
 * Tests GateReceiveBuffer at its limits. Frames run from '#' to '!'. Feed returns the payloads of
 * every closed frame and keeps an unclosed tail, which Pending shows.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/gate/receive_buffer.hpp"

namespace launcher::gate {
namespace {

// A '#' followed by kMaxPendingBytes bytes with no '!' exceeds the cap, so all pending data is
// discarded rather than kept growing.
TEST(GateReceiveLimits, AFrameThatNeverClosesIsDropped) {
    GateReceiveBuffer buffer;
    EXPECT_TRUE(buffer.Feed("#" + std::string(kMaxPendingBytes, 'a')).empty());
    EXPECT_TRUE(buffer.Pending().empty());
    // The stream recovers with the next whole frame.
    EXPECT_EQ(buffer.Feed("#next!"), std::vector<std::string>{"next"});
}

TEST(GateReceiveLimits, ManyFramesInOneReadAllArrive) {
    std::string data;
    for (int i = 0; i < 20000; ++i)
        data += "#f" + std::to_string(i) + "!";
    GateReceiveBuffer buffer;
    const std::vector<std::string> payloads = buffer.Feed(data + "#open");
    ASSERT_EQ(payloads.size(), 20000u);
    EXPECT_EQ(payloads.back(), "f19999");
    EXPECT_EQ(buffer.Pending(), "#open");
}

}  // namespace
}  // namespace launcher::gate
