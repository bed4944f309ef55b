#pragma once
// What the rules promise over any sequence of events, kept beside the board from the events
// alone: the property test and the fuzz target both check a board against it.

#include <cstdint>
#include <string>

#include "rules.h"

namespace ziruded {

class Invariants {
public:
    // ScrollBar1Change ran.
    void speedSet(const Board& b) {
        speed_ = b.ScrollBar1.Position;
        speedSet_ = true;
        insideWhenSpeedSet_ = insideAllEdges(b.Image1);
    }

    // Image1Click ran.
    void pictureClicked(const Board& b) {
        points_ = b.ScrollBar1.Position == 0 ? 0 : points_ + 1;
        clicked_ = true;
    }

    // The promise a tick broke, or none.
    const char* brokenByTick(const Board& b) const {
        if (b.Panel3.Top != kPaddleRow) return "paddle not back on its row after a tick";
        if (b.Timer1.Interval != kTickInterval) return "timer interval not 1 ms after a tick";
        if (!insideWhenSpeedSet_) return nullptr;  // the speed set with the picture out of bounds: none holds
        const std::int32_t s = speed_;
        if (b.Image1.Left < kLeftLimit - s || b.Image1.Left > kRightLimit + s)
            return "picture more than one step past a side edge";
        if (b.Image1.Top < kTopLimit - s || b.Image1.Top > kBottomLine + s)
            return "picture more than one step past the top edge or the bottom line";
        return nullptr;
    }

    // The promise any event broke, or none.
    const char* broken(const Board& b) const {
        if (magnitude(b.dx) != speed_) return "|dx| is not the speed set last";
        if (magnitude(b.dy) != speed_) return "|dy| is not the speed set last";
        if (b.points != points_) return "points not as the clicks made them";
        if (b.Label9.Caption != (clicked_ ? std::to_string(points_) : std::string("00")))
            return "points readout does not match the points";
        if (b.Label3.Caption != (speedSet_ ? std::to_string(speed_) : std::string("***")))
            return "speed readout does not match the speed";
        return nullptr;
    }

private:
    static bool insideAllEdges(const Placed& p) {
        return p.Left >= kLeftLimit && p.Left <= kRightLimit && p.Top >= kTopLimit && p.Top <= kBottomLine;
    }
    static std::int32_t magnitude(std::int32_t v) { return v < 0 ? -v : v; }

    std::int32_t speed_ = 0;  // the speed set last, 0 before any
    bool speedSet_ = false;
    bool insideWhenSpeedSet_ = true;  // the picture starts inside
    std::int32_t points_ = 0;
    bool clicked_ = false;
};

}  // namespace ziruded
