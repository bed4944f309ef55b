#pragma once
// When the game's ticks fall due, and when its timer may sleep. Times are milliseconds of a
// monotonic clock. The window's timer fires at wakeAt(); the ticks run are exactly those that
// a timer running all along would have run: the first `interval` after the start, then one
// every period (the interval, raised to 10 ms), the timer restarted when the interval changes.
//
// Asleep at rest: a tick that leaves the board as it found it would do so again and again,
// so the timer stops until an input. Asleep while unseen: no tick runs until a window shows
// again, or an input comes; then the board is put at once where the ticks due meanwhile leave
// it, however many they are.

#include <cstdint>
#include <optional>

#include "board.h"

namespace ziruded {

constexpr std::int32_t kMinTimerMs = 10;  // the shortest period the platform's timer keeps

class Pacing {
public:
    // The timer starts counting at `now` with the board's interval.
    Pacing(std::int64_t now, std::int32_t interval);

    // When the timer should fire next; none while the board is at rest or no window is seen.
    std::optional<std::int64_t> wakeAt() const;
    bool seen() const { return seen_; }

    // The timer fired at `now`: runs the tick due, if it is due; a timer late by a whole
    // period or more moves on from `now` instead of running a burst of ticks. Returns whether
    // a tick ran.
    bool onTimer(Board& b, std::int64_t now);

    // An input at `now`: the ticks due by then run first, then `rule` acts on the board, which
    // the next tick looks at again (the input may have moved it off rest).
    template <typename Rule>
    void onInput(Board& b, std::int64_t now, Rule&& rule) {
        runDueTicks(b, now);
        rule(b);
        resting_ = false;
    }

    // No window of the game can be seen, or one shows again; showing runs the ticks due
    // meanwhile first.
    void setSeen(Board& b, bool seen, std::int64_t now);

private:
    // Runs the tick due next, whatever the time: the next one falls due a period later.
    void tick(Board& b);
    // Runs every tick due by `now` that the timer has not run; at rest, none runs and the
    // next one falls due on the same beat after `now`.
    void runDueTicks(Board& b, std::int64_t now);

    std::int64_t due_;
    std::int32_t interval_;
    std::int32_t period_;
    bool resting_ = false;
    bool seen_ = true;
};

}  // namespace ziruded
