/*
 * Checks MakeAndUseInOrder, which runs a make callback for each index and a use callback for each
 * index in ascending order, with each use coming only after that piece is made. The first test
 * forces making to finish out of order. The second shows that a throw from either callback stops
 * further making and reaches the caller.
 */
#include "core/common/ordered_pieces.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace launcher {
namespace {

TEST(OrderedPieces, EachPieceIsUsedInOrderAfterItIsMade) {
    for (const std::size_t count : {1, 2, 3, 64}) {
        std::vector<std::atomic<bool>> made(count);
        std::vector<std::size_t> used;
        MakeAndUseInOrder(
            count,
            [&](std::size_t i) {
                // Early pieces take longest, so later ones are made first.
                std::this_thread::sleep_for(std::chrono::microseconds(count - i) * 20);
                // exchange returns the old flag, so making the same index a second time fails
                // here.
                EXPECT_FALSE(made[i].exchange(true)) << i;
            },
            [&](std::size_t i) {
                // Use must never see a piece that is not yet made.
                EXPECT_TRUE(made[i]) << i;
                used.push_back(i);
            });
        ASSERT_EQ(used.size(), count);
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(used[i], i);
    }
}

TEST(OrderedPieces, AFailureStopsTheMakingAndIsPassedOn) {
    const std::size_t count = 200;
    for (const bool in_use : {true, false}) {
        std::atomic<std::size_t> made{0};
        const auto make = [&](std::size_t i) {
            // Each make sleeps, so with 200 pieces a throw at index 3 leaves time for the stop to
            // take effect before all pieces are made.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            ++made;
            if (!in_use && i == 3)
                throw std::runtime_error("make");
        };
        const auto use = [&](std::size_t i) {
            if (in_use && i == 3)
                throw std::runtime_error("use");
        };
        // in_use selects whether the throw comes from use or from make, and both must reach the
        // caller.
        EXPECT_THROW(MakeAndUseInOrder(count, make, use), std::runtime_error) << in_use;
        // Fewer than 200 makes shows that the remaining pieces were not made after the failure.
        EXPECT_LT(made.load(), count) << in_use;
    }
}

}  // namespace
}  // namespace launcher
