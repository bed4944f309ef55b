// The catch-up after a long absence against the ticks run one by one: the exact board after,
// on random boards and spans, and at the edges of the first lap.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <tuple>

#include "catchup.h"
#include "pacing.h"
#include "rules.h"

namespace ziruded {
namespace {

constexpr std::int64_t kTicksPerHour = 360'000;  // one every 10 ms

std::string describe(const Board& b) {
    std::ostringstream s;
    s << "picture " << b.Image1.Left << ',' << b.Image1.Top << " d " << b.dx << ',' << b.dy << " paddle "
      << b.Panel3.Left << ',' << b.Panel3.Top << " interval " << b.Timer1.Interval;
    return s.str();
}

Board oneByOne(Board b, std::int64_t ticks) {
    for (; ticks > 0; --ticks) Timer1Timer(b);
    return b;
}

void expectSameAsOneByOne(const Board& start, std::int64_t ticks) {
    Board fast = start;
    runTicks(fast, ticks);
    const Board slow = oneByOne(start, ticks);
    ASSERT_EQ(describe(fast), describe(slow)) << "from " << describe(start) << " after " << ticks << " ticks";
    ASSERT_EQ(fast, slow);
}

// A board as play leaves it: any speed and directions, the picture up to a step or so past
// an edge (a speed changed out there), the paddle dragged anywhere, before or after the first
// tick, with points and readouts set.
Board randomBoard(std::mt19937& rng) {
    Board b;
    FormCreate(b);
    b.ScrollBar1.Position = std::uniform_int_distribution<std::int32_t>(kSpeedMin, kSpeedMax)(rng);
    ScrollBar1Change(b);
    if (rng() % 2) b.dx = -b.dx;
    if (rng() % 2) b.dy = -b.dy;
    b.Image1 = {std::uniform_int_distribution<std::int32_t>(-20, 605)(rng),
                std::uniform_int_distribution<std::int32_t>(-20, 410)(rng)};
    b.Panel3 = {std::uniform_int_distribution<std::int32_t>(-300, 900)(rng),
                std::uniform_int_distribution<std::int32_t>(300, 600)(rng)};
    if (rng() % 2) b.Timer1.Interval = kTickInterval;
    if (rng() % 4 == 0) b.Image1.Top = b.snaptop;  // the paddle rule just fired
    b.points = std::uniform_int_distribution<std::int32_t>(0, 50)(rng);
    b.Label9.Caption = std::to_string(b.points);
    return b;
}

TEST(CatchUp, SameBoardAsTicksOneByOneOnRandomBoards) {
    std::mt19937 rng(20261215);
    std::uniform_int_distribution<std::int64_t> shortSpan(0, 20'000);
    std::uniform_int_distribution<std::int64_t> longSpan(0, 10 * kTicksPerHour);
    for (int run = 0; run < 300; ++run) expectSameAsOneByOne(randomBoard(rng), shortSpan(rng));
    for (int run = 0; run < 6; ++run) expectSameAsOneByOne(randomBoard(rng), longSpan(rng));
    expectSameAsOneByOne(randomBoard(rng), 10 * kTicksPerHour);
}

// The path from `start` the slow way: where it enters its loop, and the loop's length.
struct Path {
    std::int64_t enters;
    std::int64_t lap;
};

Path pathOf(Board b) {
    std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t>,
             std::int64_t>
        seen;  // what ticks change, at the tick count it was first seen
    for (std::int64_t n = 0;; ++n) {
        const auto key = std::make_tuple(b.Image1.Left, b.Image1.Top, b.dx, b.dy, b.Panel3.Top, b.Timer1.Interval);
        if (const auto [at, added] = seen.emplace(key, n); !added) return {at->second, n - at->second};
        Timer1Timer(b);
    }
}

struct LapCase {
    const char* name;
    std::int32_t speed;
    Placed picture;
    std::int32_t paddleLeft;
    std::int32_t dy;  // 0 keeps the one ScrollBar1Change gives
};

void PrintTo(const LapCase& c, std::ostream* os) { *os << c.name; }

class CatchUpAroundTheLap : public ::testing::TestWithParam<LapCase> {};

TEST_P(CatchUpAroundTheLap, SameBoardAsTicksOneByOne) {
    const LapCase c = GetParam();
    Board start;
    FormCreate(start);
    start.ScrollBar1.Position = c.speed;
    ScrollBar1Change(start);
    start.Image1 = c.picture;
    start.Panel3.Left = c.paddleLeft;
    if (c.dy != 0) start.dy = c.dy;

    const Path path = pathOf(start);
    const std::int64_t mu = path.enters;
    const std::int64_t lap = path.lap;
    SCOPED_TRACE(testing::Message() << "enters its lap after " << mu << " ticks, lap of " << lap);
    for (const std::int64_t ticks : {std::int64_t{0}, std::int64_t{1}, mu - 1, mu, mu + 1, lap - 1, lap, lap + 1,
                                     mu + lap - 1, mu + lap, mu + lap + 1, mu + 2 * lap, mu + 3 * lap + 7,
                                     mu + 5 * lap - 1, kTicksPerHour})
        expectSameAsOneByOne(start, ticks);
}

INSTANTIATE_TEST_SUITE_P(
    CatchUp, CatchUpAroundTheLap,
    ::testing::Values(LapCase{"speed_10_from_the_start", 10, {256, 268}, 184, 0},
                      LapCase{"speed_0", 0, {256, 268}, 184, 0},
                      LapCase{"speed_4_long_way_into_a_short_lap", 4, {256, 268}, -103, 0},
                      LapCase{"held_on_the_bottom_line_by_the_paddle", 3, {300, 381}, 330, 3},
                      LapCase{"turning_on_every_tick_past_the_right_edge", 1, {595, 100}, 184, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// Shown again after a long absence: the board where a timer running all along leaves it, and
// the next tick on the same beat.
TEST(CatchUp, PacingShownAfterHoursAway) {
    constexpr std::int64_t kFirstTickMs = 100;
    constexpr std::int64_t kTickMs = 10;
    for (const std::int32_t speed : {0, 1, 7, 10}) {
        Board b;
        FormCreate(b);
        b.ScrollBar1.Position = speed;
        ScrollBar1Change(b);
        Pacing pacing{0, b.Timer1.Interval};
        pacing.setSeen(b, false, 5);
        const std::int64_t shownAt = 3 * 3'600'000 + 1234;
        pacing.setSeen(b, true, shownAt);

        const std::int64_t ticks = (shownAt - kFirstTickMs) / kTickMs + 1;
        Board want;
        FormCreate(want);
        want.ScrollBar1.Position = speed;
        ScrollBar1Change(want);
        want = oneByOne(want, ticks);
        EXPECT_EQ(describe(b), describe(want)) << "speed " << speed;
        if (speed == 0) {
            EXPECT_FALSE(pacing.wakeAt()) << "speed 0: the board is at rest";
        } else {
            ASSERT_TRUE(pacing.wakeAt());
            EXPECT_EQ(*pacing.wakeAt(), kFirstTickMs + ticks * kTickMs) << "speed " << speed;
        }
    }
}

}  // namespace
}  // namespace ziruded
