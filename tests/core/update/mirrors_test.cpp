// The mirror choice: which mirror serves the next piece after failures, measurements and time.
#include "core/update/mirrors.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace launcher::update {
namespace {

using std::chrono::seconds;

// The order in which mirrors would be tried for one piece.
std::vector<std::size_t> PickOrder(const MirrorChoice& choice) {
    // Asks Pick again and again, marking each answer as tried, until it returns no mirror; the
    // result is the order one piece would use.
    std::vector<std::size_t> order;
    std::vector<bool> tried(choice.Count(), false);
    while (const auto next = choice.Pick(tried)) {
        order.push_back(*next);
        tried[*next] = true;
    }
    return order;
}

// One action in a case's script; 't' uses only value, and 'p' uses only mirror.
struct Step {
    char what;  // 'p' penalise, 's' served at `value` bytes in one second, 't' `value` s pass
    std::size_t mirror;
    std::int64_t value;
};

// Each case scripts penalties, measurements and time, then checks the try order: a penalty pauses
// a mirror for 30 s (29 s is not enough), a second one in a row pauses longer than 59 s, and
// serving resets the count.
TEST(MirrorChoice, Rules) {
    // 0: priority 0; 1 and 2: priority 1; 3: priority 2.
    const std::vector<catalogue::MirrorEntry> mirrors = {
        {"http://a/", 0}, {"http://b/", 1}, {"http://c/", 1}, {"http://d/", 2}};
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::size_t> order;
    } cases[] = {
        {"priority order, then the list's", {}, {0, 1, 2, 3}},
        {"a penalised mirror goes last", {{'p', 0, 0}}, {1, 2, 3, 0}},
        {"penalised at once: priority order", {{'p', 2, 0}, {'p', 0, 0}}, {1, 3, 0, 2}},
        {"the latest penalised last", {{'p', 0, 0}, {'t', 0, 10}, {'p', 2, 0}}, {1, 3, 0, 2}},
        {"even with the better priority", {{'p', 2, 0}, {'t', 0, 10}, {'p', 0, 0}}, {1, 3, 2, 0}},
        {"tried again after its pause", {{'p', 0, 0}, {'t', 0, 30}}, {0, 1, 2, 3}},
        {"still paused before it", {{'p', 0, 0}, {'t', 0, 29}}, {1, 2, 3, 0}},
        {"a second failure in a row pauses longer",
         {{'p', 0, 0}, {'t', 0, 30}, {'p', 0, 0}, {'t', 0, 59}},
         {1, 2, 3, 0}},
        {"serving forgives earlier failures",
         {{'p', 0, 0}, {'t', 0, 30}, {'s', 0, 100}, {'p', 0, 0}, {'t', 0, 30}},
         {0, 1, 2, 3}},
        {"an unmeasured mirror of a rank before a measured one", {{'s', 1, 1000}}, {0, 2, 1, 3}},
        {"the faster of a rank first", {{'s', 1, 1000}, {'s', 2, 5000}}, {0, 2, 1, 3}},
        {"speed never beats priority", {{'s', 3, 1'000'000}, {'s', 0, 1}}, {0, 1, 2, 3}},
        {"a slow mirror falls behind as it is measured again",
         {{'s', 1, 5000}, {'s', 2, 4000}, {'s', 1, 1000}},
         {0, 2, 1, 3}},
    };
    for (const auto& c : cases) {
        // Each case has a fresh clock and a fresh choice, so no state from one case reaches the
        // next.
        auto now = std::chrono::steady_clock::time_point{} + seconds(1000);
        // The clock lambda captures now by reference, so the 't' steps move the time the choice
        // sees.
        MirrorChoice choice(mirrors, [&now] { return now; });
        for (const Step& step : c.steps) {
            if (step.what == 'p')
                choice.Penalise(step.mirror);
            else if (step.what == 's')
                choice.Served(step.mirror, step.value, seconds(1));
            else
                now += seconds(step.value);
        }
        EXPECT_EQ(PickOrder(choice), c.order) << c.what;
    }
}

// With no listed mirrors, the win URL alone is used at priority 0; otherwise it is appended at one
// past the highest listed priority (5 gives 6) unless it is already listed, and a repeated URL
// keeps only its first entry.
TEST(MirrorChoice, WinUrlJoinsTheListedMirrors) {
    using Entries = std::vector<catalogue::MirrorEntry>;
    // Flattens the entries to address and priority pairs so they can be compared directly.
    const auto urls = [](const Entries& entries) {
        std::vector<std::pair<std::string, std::int32_t>> out;
        for (const auto& entry : entries)
            out.emplace_back(entry.url, entry.priority);
        return out;
    };
    using Expected = std::vector<std::pair<std::string, std::int32_t>>;
    EXPECT_EQ(urls(RunMirrors("http://w/", {})), (Expected{{"http://w/", 0}}));
    EXPECT_EQ(urls(RunMirrors("http://w/", {{"http://m/", 5}, {"http://n/", 2}})),
              (Expected{{"http://m/", 5}, {"http://n/", 2}, {"http://w/", 6}}));
    EXPECT_EQ(urls(RunMirrors("http://w/", {{"http://m/", 1}, {"http://w/", 0}, {"http://m/", 3}})),
              (Expected{{"http://m/", 1}, {"http://w/", 0}}));
}

// The manifest's files are chosen among more mirrors than the manifest was fetched from: what
// was learnt of the shared addresses holds, under the new list's priorities.
TEST(MirrorChoice, AWiderChoiceKeepsWhatWasLearnt) {
    // a is penalised and b measured at 500 bytes/s; the wider list holds them at new positions (b
    // at 1, a at 2), so what was learnt follows each address, not each index.
    auto now = std::chrono::steady_clock::time_point{} + seconds(1000);
    MirrorChoice known({{"http://a/", 0}, {"http://b/", 0}, {"http://w/", 1}},
                       [&now] { return now; });
    known.Penalise(0);
    known.Served(1, 500, seconds(1));
    const MirrorChoice wider({{"http://n/", 0}, {"http://b/", 0}, {"http://a/", 0}}, known);
    EXPECT_TRUE(wider.Penalised(2));
    EXPECT_EQ(wider.Speed(1), 500.0);
    EXPECT_EQ(PickOrder(wider), (std::vector<std::size_t>{0, 1, 2}));  // unmeasured n first
    now += seconds(30);  // its clock is the known one's
    EXPECT_FALSE(wider.Penalised(2));
}

// Mirrors 0 and 1 fail and are penalised, while 2 serves; the next piece starts with 2, and when
// every mirror fails, the result is the last cause, prefixed with that mirror's address.
TEST(MirrorChoice, APieceTriesEachMirrorOnceAndReportsTheLastCause) {
    MirrorChoice choice({{"http://a/", 0}, {"http://b/", 1}, {"http://c/", 2}});
    const std::atomic<bool> cancel{false};
    std::vector<std::size_t> asked;
    // Builds an attempt that records the mirror asked, reports 10 bytes, and succeeds only for
    // mirror good, so failing_until(9) fails on every mirror.
    const auto failing_until = [&](std::size_t good) {
        return [&asked, good](std::size_t mirror, std::int64_t& bytes) -> std::optional<std::string> {
            asked.push_back(mirror);
            bytes = 10;
            if (mirror == good)
                return std::nullopt;
            return "cause " + std::to_string(mirror);
        };
    };
    EXPECT_EQ(FromMirrors(choice, failing_until(2), cancel), std::nullopt);
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_TRUE(choice.Penalised(0));
    EXPECT_TRUE(choice.Penalised(1));
    EXPECT_TRUE(choice.Speed(2).has_value());

    asked.clear();
    EXPECT_EQ(FromMirrors(choice, failing_until(9), cancel), "http://b/: cause 1");
    EXPECT_EQ(asked, (std::vector<std::size_t>{2, 0, 1}));  // the healthy one first
}

// Which mirror each Take gives while every slot taken is held: two transfers a mirror, a busy
// mirror's piece goes to one as good, never to a worse one.
TEST(MirrorChoice, TransfersTakeTwoSlotsAMirrorAndPassOnlyToOnesAsGood) {
    const std::atomic<bool> cancel{false};
    // An empty tried list for every Take.
    const std::vector<bool> none;
    const struct {
        const char* what;
        std::vector<catalogue::MirrorEntry> mirrors;
        std::vector<Step> steps;
        std::vector<std::size_t> takes;  // those that do not wait
    } cases[] = {
        {"one mirror: two at once", {{"http://a/", 0}}, {}, {0, 0}},
        {"same priority: two each", {{"http://a/", 0}, {"http://b/", 0}}, {}, {0, 0, 1, 1}},
        {"a worse priority is not used", {{"http://a/", 0}, {"http://b/", 1}}, {}, {0, 0}},
        {"nor a mirror under half the speed",
         {{"http://a/", 0}, {"http://b/", 0}},
         {{'s', 0, 1000}, {'s', 1, 400}},
         {0, 0}},
        {"half the speed is as good",
         {{"http://a/", 0}, {"http://b/", 0}},
         {{'s', 0, 1000}, {'s', 1, 500}},
         {0, 0, 1, 1}},
        {"nor a penalised one", {{"http://a/", 0}, {"http://b/", 0}}, {{'p', 1, 0}}, {0, 0}},
        {"four at once over all mirrors",
         {{"http://a/", 0}, {"http://b/", 0}, {"http://c/", 0}},
         {},
         {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        MirrorChoice choice(c.mirrors);
        for (const Step& step : c.steps) {
            if (step.what == 'p')
                choice.Penalise(step.mirror);
            else
                choice.Served(step.mirror, step.value, seconds(1));
        }
        std::vector<std::size_t> takes;
        // Each slot taken is kept, with no Release, so every later Take sees the earlier ones as
        // busy; exactly as many takes are made as are expected not to wait.
        for (std::size_t i = 0; i < c.takes.size(); ++i)
            takes.push_back(*choice.Take(none, cancel));
        EXPECT_EQ(takes, c.takes) << c.what;
    }
}

// A Take while the slots are taken waits until one is given back; a cancel ends the wait.
TEST(MirrorChoice, ATakeWaitsForAFreedSlotOrTheCancel) {
    const struct {
        const char* what;
        std::vector<catalogue::MirrorEntry> mirrors;
        std::size_t taken;
    } cases[] = {
        {"the mirror's two", {{"http://a/", 0}}, 2},
        {"four over all mirrors", {{"http://a/", 0}, {"http://b/", 0}, {"http://c/", 0}}, 4},
    };
    for (const auto& c : cases) {
        MirrorChoice choice(c.mirrors);
        std::atomic<bool> cancel{false};
        for (std::size_t i = 0; i < c.taken; ++i)
            ASSERT_TRUE(choice.Take({}, cancel)) << c.what;
        std::atomic<bool> taken{false};
        std::thread waiter([&] { taken = choice.Take({}, cancel).has_value(); });
        // Gives the waiter time to reach its wait; taken still being false then shows it did not
        // get a slot early.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_FALSE(taken) << c.what;
        choice.Release(0);
        waiter.join();
        EXPECT_TRUE(taken) << c.what;

        // The waiter kept the slot that was freed, so every slot is taken again and only the
        // cancel can end this Take.
        std::thread cancelled([&] { taken = choice.Take({}, cancel).has_value(); });
        cancel = true;
        cancelled.join();
        EXPECT_FALSE(taken) << c.what;
    }
}

}  // namespace
}  // namespace launcher::update
