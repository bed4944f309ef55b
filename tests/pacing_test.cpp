// The sleeping game against one that ticks all along, in virtual time: random player input
// through the game's own input path, windows hidden and shown at random moments, and the
// boards compared after every event.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <vector>

#include "pacing.h"
#include "rules.h"

namespace ziruded {
namespace {

constexpr std::int64_t kFirstTickMs = 100;  // the interval at start
constexpr std::int64_t kTickMs = 10;        // 1 ms asked for, 10 ms kept

std::string describe(const Board& b) {
    std::ostringstream s;
    s << "picture " << b.Image1.Left << ',' << b.Image1.Top << " paddle " << b.Panel3.Left << ',' << b.Panel3.Top
      << " d " << b.dx << ',' << b.dy << " speed " << b.ScrollBar1.Position << " interval " << b.Timer1.Interval
      << " points " << b.points;
    return s.str();
}

// Ticks at 100 ms, then every 10 ms, whatever happens.
struct AlwaysTicking {
    Board b;
    std::int64_t next = kFirstTickMs;
    void runUntil(std::int64_t now) {
        for (; next <= now; next += kTickMs) Timer1Timer(b);
    }
};

// The window's way: the timer fires only at wakeAt().
struct Sleeping {
    Board b;
    Pacing pacing{0, b.Timer1.Interval};
    std::int64_t timerFirings = 0;
    void runUntil(std::int64_t now) {
        for (auto at = pacing.wakeAt(); at && *at <= now; at = pacing.wakeAt()) {
            ASSERT_TRUE(pacing.onTimer(b, *at)) << "the timer fired at " << *at << " with no tick due";
            ++timerFirings;
        }
    }
};

enum class Kind { speed, drag, paddleAtReach, mouseMove, paddleClick, pictureClick, hide, show, count };

struct Scenario {
    const char* name;
    int maxGapMs;      // between two events
    int restWeight;    // extra draws that give speed 0
    bool hiding;       // windows hidden and shown
};

void PrintTo(const Scenario& sc, std::ostream* os) { *os << sc.name; }

class SleepingMatchesAlwaysTicking : public ::testing::TestWithParam<Scenario> {};

TEST_P(SleepingMatchesAlwaysTicking, BoardAfterEveryEvent) {
    const Scenario sc = GetParam();
    std::mt19937 rng(20261214);
    std::uniform_int_distribution<int> kind(0, static_cast<int>(Kind::count) - 1);
    std::uniform_int_distribution<int> gap(0, sc.maxGapMs);
    std::uniform_int_distribution<std::int32_t> speed(kSpeedMin, kSpeedMax + sc.restWeight);
    std::uniform_int_distribution<std::int32_t> paddleLeft(-200, 800);
    std::uniform_int_distribution<std::int32_t> paddleTop(300, 600);

    std::int64_t sleptTicks = 0, totalTicks = 0;
    for (int run = 0; run < 300; ++run) {
        AlwaysTicking ref;
        Sleeping sl;
        FormCreate(ref.b);
        FormCreate(sl.b);
        std::int64_t now = 0;
        for (int event = 0; event < 200; ++event) {
            now += gap(rng);
            ref.runUntil(now);
            sl.runUntil(now);
            const auto k = static_cast<Kind>(kind(rng));
            const std::int32_t drawn = speed(rng);
            const std::int32_t newSpeed = drawn > kSpeedMax ? 0 : drawn;  // extra weight on 0
            const Placed dragTo{paddleLeft(rng), paddleTop(rng)};
            const bool left = rng() % 2 == 0;
            const bool wasSeen = sl.pacing.seen();
            const bool window = k == Kind::hide || k == Kind::show;
            const bool input = !window && (k != Kind::speed || ref.b.ScrollBar1.Position != newSpeed);  // no change, no handler
            if (window) {
                if (sc.hiding) sl.pacing.setSeen(sl.b, k == Kind::show, now);
            } else if (input) {
                const auto rule = [&](Board& b) {
                    switch (k) {
                    case Kind::speed:
                        b.ScrollBar1.Position = newSpeed;
                        ScrollBar1Change(b);
                        break;
                    case Kind::drag: b.Panel3 = dragTo; break;
                    case Kind::paddleAtReach: b.Panel3.Left = b.Image1.Left + (left ? b.reach : -b.reach); break;
                    case Kind::mouseMove: mousemove(b); break;
                    case Kind::paddleClick: mouseclick(b); break;
                    default: Image1Click(b); break;
                    }
                };
                rule(ref.b);
                sl.pacing.onInput(sl.b, now, rule);
            }
            // A hidden game runs no tick until it shows or takes input: compared then.
            if (wasSeen || sl.pacing.seen() || input) {
                ASSERT_EQ(describe(sl.b), describe(ref.b)) << sc.name << ": run " << run << " event " << event
                                                           << " at " << now << " ms";
                ASSERT_EQ(sl.b, ref.b);
            }
        }
        const std::int64_t ticks = (ref.next - kFirstTickMs) / kTickMs;
        totalTicks += ticks;
        sleptTicks += ticks - sl.timerFirings;
    }
    // The sleeping game must really have slept for the comparison to mean something.
    EXPECT_GT(sleptTicks, totalTicks / 20) << sc.name << ": " << sleptTicks << " of " << totalTicks << " ticks slept";
}

INSTANTIATE_TEST_SUITE_P(Pacing, SleepingMatchesAlwaysTicking,
                         ::testing::Values(Scenario{"at rest often", 300, 20, false},
                                           Scenario{"quick input", 25, 2, false},
                                           Scenario{"hidden and shown", 400, 3, true},
                                           Scenario{"long hidden spells", 5000, 1, true}),
                         [](const auto& param) {
                             std::string n = param.param.name;
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

// The window's timer fires at wakeAt(), or at once when that has passed, one firing late
// by `lateMs`: the ticks run at the times listed, no more, no fewer.
struct LateCase {
    const char* name;
    int lateFiring;       // 0 is the first
    std::int64_t lateMs;
    std::vector<std::int64_t> tickTimes;  // every tick run by 200 ms
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class LateTimer : public ::testing::TestWithParam<LateCase> {};

Board movingAtSpeed5() {
    Board b;
    FormCreate(b);
    b.ScrollBar1.Position = 5;
    ScrollBar1Change(b);
    return b;
}

TEST_P(LateTimer, RunsTheTicksDueAndMovesOnFromTheFiring) {
    const LateCase c = GetParam();
    constexpr std::int64_t kEndMs = 200;
    Board b = movingAtSpeed5();  // the timer never rests
    Pacing pacing{0, b.Timer1.Interval};

    std::vector<std::int64_t> ran;
    std::int64_t last = 0;
    for (int firing = 0;; ++firing) {
        const auto at = pacing.wakeAt();
        ASSERT_TRUE(at.has_value()) << "asleep after " << ran.size() << " ticks";
        std::int64_t now = std::max(*at, last);  // a timer set in the past fires at once
        if (firing == c.lateFiring) now += c.lateMs;
        if (now > kEndMs) break;
        ASSERT_TRUE(pacing.onTimer(b, now)) << "the timer fired at " << now << " with no tick due";
        ran.push_back(now);
        last = now;
    }
    EXPECT_EQ(ran, c.tickTimes);

    Board want = movingAtSpeed5();
    for (std::size_t i = 0; i < c.tickTimes.size(); ++i) Timer1Timer(want);
    EXPECT_EQ(describe(b), describe(want));
}

INSTANTIATE_TEST_SUITE_P(
    Pacing, LateTimer,
    ::testing::Values(
        LateCase{"on_time", 2, 0, {100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200}},
        LateCase{"5_ms_late_keeps_the_beat", 2, 5, {100, 110, 125, 130, 140, 150, 160, 170, 180, 190, 200}},
        LateCase{"35_ms_late_moves_on_from_the_firing", 2, 35, {100, 110, 155, 165, 175, 185, 195}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace ziruded
