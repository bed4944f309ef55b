#include "pacing.h"

#include <algorithm>

#include "catchup.h"
#include "rules.h"

namespace ziruded {

namespace {

std::int32_t periodOf(std::int32_t interval) { return std::max(interval, kMinTimerMs); }

}  // namespace

Pacing::Pacing(std::int64_t now, std::int32_t interval)
    : due_(now + periodOf(interval)), interval_(interval), period_(periodOf(interval)) {}

std::optional<std::int64_t> Pacing::wakeAt() const {
    if (resting_ || !seen_) return std::nullopt;
    return due_;
}

void Pacing::tick(Board& b) {
    const Board before = b;
    Timer1Timer(b);
    resting_ = b == before;
    if (b.Timer1.Interval != interval_) {  // a new interval restarts the timer from this tick
        interval_ = b.Timer1.Interval;
        period_ = periodOf(interval_);
    }
    due_ += period_;
}

bool Pacing::onTimer(Board& b, std::int64_t now) {
    if (due_ > now) return false;
    tick(b);
    if (due_ <= now) due_ = now + period_;
    return true;
}

void Pacing::runDueTicks(Board& b, std::int64_t now) {
    if (due_ <= now && !resting_) tick(b);  // may set a new interval; every later tick asks for the same
    if (due_ <= now && !resting_) {
        // All but the last at once, the last by hand: it tells whether the board is at rest. A
        // board at rest partway stays as it is, so the ticks past that point change nothing.
        const std::int64_t skipped = (now - due_) / period_;
        runTicks(b, skipped);
        due_ += skipped * period_;
        tick(b);
    }
    if (due_ <= now) due_ += ((now - due_) / period_ + 1) * period_;  // the ticks at rest change nothing
}

void Pacing::setSeen(Board& b, bool seen, std::int64_t now) {
    if (seen && !seen_) runDueTicks(b, now);
    seen_ = seen;
}

}  // namespace ziruded
