#pragma once
// Which mirror serves the next piece of a run. Every file and block is verified by its digest,
// so no mirror needs to be trusted: one that refuses, stalls, answers an error or serves bytes
// that do not verify is penalised (ranked last until a retry-later time) and the piece goes to
// another. Mirrors of equal priority are each tried once before the fastest measured one is
// kept. Shared by the transfers of a run, from any thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/catalogue/mirror_entry.hpp"

namespace launcher::update {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// winURL and the listed mirrors as one list: winURL ranks after every listed mirror unless the
// list names it (then its listed priority counts); an address listed twice counts once.
std::vector<catalogue::MirrorEntry> RunMirrors(const std::string& win_url,
                                               const std::vector<catalogue::MirrorEntry>& listed);

class MirrorChoice {
  public:
    // Transfers from one mirror at once: more connections to one host gain little, and
    // servers take more as abuse.
    static constexpr int kTransfersPerMirror = 2;
    // Transfers of a run at once, over all its mirrors.
    static constexpr int kTransfersAtOnce = 4;

    explicit MirrorChoice(std::vector<catalogue::MirrorEntry> mirrors,
                          SteadyClock clock = &std::chrono::steady_clock::now);
    // A choice over `mirrors` that keeps what `known` learnt (penalties, speed) of each address
    // it also has, and its clock.
    MirrorChoice(std::vector<catalogue::MirrorEntry> mirrors, const MirrorChoice& known);

    std::size_t Count() const { return mirrors_.size(); }
    const std::string& Base(std::size_t mirror) const { return mirrors_.at(mirror).url; }

    // The best mirror whose `tried` entry is false (a shorter vector counts as untried), in
    // this order: not penalised now (penalised ones by their retry time), lower priority, never
    // measured, faster measured, listed first. Nothing when every mirror was tried.
    std::optional<std::size_t> Pick(const std::vector<bool>& tried) const;
    // Pick, and one of that mirror's kTransfersPerMirror transfer slots; while they are all in
    // use, a slot of a mirror as good, else waits; waits too while kTransfersAtOnce are under
    // way. Nothing when every mirror was tried, or once `cancel` is set.
    std::optional<std::size_t> Take(const std::vector<bool>& tried,
                                    const std::atomic<bool>& cancel);
    // Gives back the slot Take took.
    void Release(std::size_t mirror);
    // The mirror failed a piece: ranked last until a retry time that grows with each failure
    // in a row.
    void Penalise(std::size_t mirror);
    // The mirror served `bytes` in `took`: its penalties are forgiven and its speed measured.
    void Served(std::size_t mirror, std::int64_t bytes, std::chrono::nanoseconds took);

    bool Penalised(std::size_t mirror) const;
    // Measured bytes per second (a smoothed figure); nothing before any piece was measured.
    std::optional<double> Speed(std::size_t mirror) const;
    std::chrono::steady_clock::time_point Now() const { return clock_(); }

  private:
    struct State {
        catalogue::MirrorEntry entry;
        std::int32_t failures_in_row = 0;
        std::chrono::steady_clock::time_point retry_at{};
        std::optional<double> speed;
        int transfers = 0;  // slots taken
    };
    bool PenalisedLocked(const State& state) const;
    bool Better(const State& a, const State& b) const;
    bool AsGood(const State& other, const State& best) const;

    std::optional<std::size_t> PickLocked(const std::vector<bool>& tried) const;

    const std::vector<catalogue::MirrorEntry> mirrors_;
    SteadyClock clock_;
    mutable std::mutex mutex_;
    std::condition_variable slot_freed_;
    int transfers_ = 0;  // slots taken, over all mirrors
    std::vector<State> states_;
};

// One attempt at a piece from one mirror (its index in the choice): nothing when it succeeded,
// else why not. `bytes` receives what it moved, for the mirror's speed.
using PieceAttempt =
    std::function<std::optional<std::string>(std::size_t mirror, std::int64_t& bytes)>;

// Runs `attempt` on each mirror at most once, best first, until one succeeds. Nothing on
// success; otherwise the last cause, naming its mirror. Stops when `cancel` is set. A failed
// mirror is penalised unless `penalise` is false: a document that is optional to publish
// (the release manifest) may be missing everywhere without any mirror being at fault.
std::optional<std::string> FromMirrors(MirrorChoice& mirrors, const PieceAttempt& attempt,
                                       const std::atomic<bool>& cancel, bool penalise = true);

}  // namespace launcher::update
