/*
 * Ranks the mirrors of a run and hands out transfer slots on them, with all per-mirror state
 * guarded by one mutex. RunMirrors merges the listed mirrors with the base address. MirrorChoice
 * keeps each mirror's failures in a row, retry time, smoothed speed and slots in use, which Pick,
 * Take, Penalise and Served read and update. FromMirrors takes a slot, runs the attempt, and gives
 * the slot back through AttemptInSlot. It then records a speed or a penalty and moves on to the
 * next untried mirror.
 */
#include "core/update/mirrors.hpp"

#include <algorithm>
#include <cstdint>

namespace launcher::update {

namespace {

// A first failure pauses a mirror this long, and each further failure in a row doubles the pause
// up to kLongestPenalty.
constexpr auto kFirstPenalty = std::chrono::seconds(30);
constexpr auto kLongestPenalty = std::chrono::minutes(10);
// Weight of a new measurement in a mirror's speed: recent pieces count most, one odd piece
// does not swing the ranking.
constexpr double kSpeedWeight = 0.5;

// The attempt, the mirror's slot given back however it ends.
std::optional<std::string> AttemptInSlot(MirrorChoice& mirrors, std::size_t mirror,
                                         const PieceAttempt& attempt, std::int64_t& bytes) {
    // The destructor gives the slot back even when the attempt throws, so Take's per-mirror and
    // run-wide counts never keep a slot that is no longer in use.
    struct Slot {
        MirrorChoice& mirrors;
        std::size_t mirror;
        ~Slot() { mirrors.Release(mirror); }
    } slot{mirrors, mirror};
    return attempt(mirror, bytes);
}

}  // namespace

std::vector<catalogue::MirrorEntry> RunMirrors(const std::string& win_url,
                                               const std::vector<catalogue::MirrorEntry>& listed) {
    std::vector<catalogue::MirrorEntry> mirrors;
    std::int32_t lowest_rank = 0;
    for (const catalogue::MirrorEntry& entry : listed) {
        const bool seen = std::any_of(mirrors.begin(), mirrors.end(),
                                      [&](const auto& kept) { return kept.url == entry.url; });
        if (!seen)
            mirrors.push_back(entry);
        // Every entry's priority raises lowest_rank, duplicates included, even though only the
        // first entry for a url is kept.
        lowest_rank = std::max(lowest_rank, entry.priority);
    }
    const bool listed_win = std::any_of(mirrors.begin(), mirrors.end(),
                                        [&](const auto& kept) { return kept.url == win_url; });
    if (!listed_win && !win_url.empty()) {
        // win_url ranks one number after the largest listed priority, so listed 0 and 3 put it at
        // 4. At INT32_MAX it ties instead of overflowing, and with no listed entries it gets 0.
        const std::int32_t after =
            listed.empty() ? 0 : (lowest_rank < INT32_MAX ? lowest_rank + 1 : lowest_rank);
        mirrors.push_back({win_url, after});
    }
    return mirrors;
}

MirrorChoice::MirrorChoice(std::vector<catalogue::MirrorEntry> mirrors, SteadyClock clock)
    : mirrors_(std::move(mirrors)), clock_(std::move(clock)) {
    for (const catalogue::MirrorEntry& entry : mirrors_)
        states_.push_back(State{entry, 0, {}, std::nullopt, 0});
}

MirrorChoice::MirrorChoice(std::vector<catalogue::MirrorEntry> mirrors, const MirrorChoice& known)
    : MirrorChoice(std::move(mirrors), known.clock_) {
    // Only the known choice's mutex is needed, because this object is not shared yet. Slots in use
    // are not copied, so this choice starts with no transfers taken.
    std::lock_guard lock(known.mutex_);
    for (State& state : states_) {
        for (const State& learnt : known.states_) {
            if (learnt.entry.url != state.entry.url)
                continue;
            state.failures_in_row = learnt.failures_in_row;
            state.retry_at = learnt.retry_at;
            state.speed = learnt.speed;
        }
    }
}

bool MirrorChoice::PenalisedLocked(const State& state) const {
    // Once retry_at passes, the mirror ranks normally again. failures_in_row stays until Served
    // clears it, so its next penalty is longer.
    return state.failures_in_row > 0 && clock_() < state.retry_at;
}

// Order: unpenalised first, then the earlier retry time among penalised ones, then the lower
// priority number, then unmeasured before measured, then the higher speed. A full tie returns
// false, so PickLocked keeps the earlier index.
bool MirrorChoice::Better(const State& a, const State& b) const {
    const bool a_penalised = PenalisedLocked(a);
    if (a_penalised != PenalisedLocked(b))
        return !a_penalised;
    if (a_penalised && a.retry_at != b.retry_at)
        return a.retry_at < b.retry_at;  // the one that failed longest ago first
    if (a.entry.priority != b.entry.priority)
        return a.entry.priority < b.entry.priority;
    if (a.speed.has_value() != b.speed.has_value())
        return !a.speed;  // measure every mirror of a rank before keeping the fastest
    return a.speed && *a.speed > *b.speed;
}

std::optional<std::size_t> MirrorChoice::Pick(const std::vector<bool>& tried) const {
    std::lock_guard lock(mutex_);
    return PickLocked(tried);
}

// A busy best mirror passes the piece to one as good (same priority, not penalised, at least
// half as fast where both were measured); a worse one is not used for that: a piece sent to a
// slow mirror only because the fast one is busy would end the run last.
std::optional<std::size_t> MirrorChoice::Take(const std::vector<bool>& tried,
                                              const std::atomic<bool>& cancel) {
    // A unique_lock is needed because wait_for releases it while waiting.
    std::unique_lock lock(mutex_);
    while (!cancel) {
        const std::optional<std::size_t> best = PickLocked(tried);
        if (!best)
            return std::nullopt;
        for (std::size_t i = 0; i < states_.size(); ++i) {
            const bool untried = i >= tried.size() || !tried[i];
            State& state = states_[i];
            // Both the run-wide cap and the per-mirror cap must have room. The scan takes the
            // first mirror in list order that is the best one or AsGood to it.
            if (untried && transfers_ < kTransfersAtOnce && state.transfers < kTransfersPerMirror &&
                (i == *best || AsGood(state, states_[*best]))) {
                ++state.transfers;
                ++transfers_;
                return i;
            }
        }
        // Woken when a slot is given back; the timeout sees `cancel` and a penalty's end.
        slot_freed_.wait_for(lock, std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

void MirrorChoice::Release(std::size_t mirror) {
    {
        std::lock_guard lock(mutex_);
        // The counts drop under the lock, and waiters in Take are woken only after it is released.
        --states_.at(mirror).transfers;
        --transfers_;
    }
    slot_freed_.notify_all();
}

// Half-speed rule: a best mirror at 10 MB/s accepts one at 5 MB/s (5 * 2 >= 10) but not one at 4.
// A side with no measurement passes the speed test.
bool MirrorChoice::AsGood(const State& other, const State& best) const {
    return !PenalisedLocked(other) && !PenalisedLocked(best) &&
           other.entry.priority == best.entry.priority &&
           (!other.speed || !best.speed || *other.speed * 2 >= *best.speed);
}

std::optional<std::size_t> MirrorChoice::PickLocked(const std::vector<bool>& tried) const {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < states_.size(); ++i) {
        if (i < tried.size() && tried[i])
            continue;
        if (!best || Better(states_[i], states_[*best]))
            best = i;
    }
    return best;
}

void MirrorChoice::Penalise(std::size_t mirror) {
    std::lock_guard lock(mutex_);
    State& state = states_.at(mirror);
    // Pauses run 30 s, 60 s, 120 s, 240 s and 480 s, then 960 s is cut to 600 s. The shift is
    // capped at 5 and the count at 16, so neither overflows.
    state.failures_in_row = std::min(state.failures_in_row + 1, 16);
    const auto pause = std::min<std::chrono::steady_clock::duration>(
        kFirstPenalty * (1 << std::min(state.failures_in_row - 1, 5)), kLongestPenalty);
    state.retry_at = clock_() + pause;
}

void MirrorChoice::Served(std::size_t mirror, std::int64_t bytes, std::chrono::nanoseconds took) {
    std::lock_guard lock(mutex_);
    State& state = states_.at(mirror);
    // Any success clears the failures, even one with no measurable bytes or time, which leaves the
    // speed unchanged.
    state.failures_in_row = 0;
    if (bytes <= 0 || took.count() <= 0)
        return;
    const double speed = static_cast<double>(bytes) * 1e9 / static_cast<double>(took.count());
    // This is a moving average with weight 0.5: an old 4 MB/s and a new 8 MB/s give 6 MB/s.
    state.speed = state.speed ? *state.speed + kSpeedWeight * (speed - *state.speed) : speed;
}

bool MirrorChoice::Penalised(std::size_t mirror) const {
    std::lock_guard lock(mutex_);
    return PenalisedLocked(states_.at(mirror));
}

std::optional<double> MirrorChoice::Speed(std::size_t mirror) const {
    std::lock_guard lock(mutex_);
    return states_.at(mirror).speed;
}

std::optional<std::string> FromMirrors(MirrorChoice& mirrors, const PieceAttempt& attempt,
                                       const std::atomic<bool>& cancel, bool penalise) {
    // Each mirror is tried at most once per call, and Take returns nothing once every one is
    // marked.
    std::vector<bool> tried(mirrors.Count(), false);
    std::string cause = "no address to fetch it from";
    while (!cancel) {
        const std::optional<std::size_t> mirror = mirrors.Take(tried, cancel);
        if (!mirror)
            return cancel ? "cancelled" : cause;
        tried[*mirror] = true;
        std::int64_t bytes = 0;
        // The time covers the whole attempt, slot release included. The attempt fills `bytes` for
        // Served.
        const auto started = mirrors.Now();
        const std::optional<std::string> failure = AttemptInSlot(mirrors, *mirror, attempt, bytes);
        if (!failure) {
            mirrors.Served(*mirror, bytes, mirrors.Now() - started);
            return std::nullopt;
        }
        // A failure seen after cancel is neither penalised nor reported as the cause.
        if (cancel)
            break;
        if (penalise)
            mirrors.Penalise(*mirror);
        // Only the last failure is kept, so the caller sees the most recently tried mirror's
        // address and reason.
        cause = mirrors.Base(*mirror) + ": " + *failure;
    }
    return "cancelled";
}

}  // namespace launcher::update
