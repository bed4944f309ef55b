// The rules on a plain board, without any window.
#include <gtest/gtest.h>

#include "rules.h"

namespace ziruded {
namespace {

// Returned by value, so no two tests share a board. The picture's place, Label9 and the points are
// those of a plain Board, since FormCreate doesn't touch them.
Board created() {
    Board b;
    FormCreate(b);
    return b;
}

// Puts the name field in place of gtest's running number. gtest allows only letters, digits and
// underscores there, and names within a suite must differ. SpeedCase has no such field, so its
// suite keeps the numbers.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// The position goes in first because the handler gets nothing but the board and reads the speed
// from it. Writing Position alone would leave dx, dy and Label3 unchanged.
void setSpeed(Board& b, std::int32_t s) {
    b.ScrollBar1.Position = s;
    ScrollBar1Change(b);
}

TEST(Start, BoardAndOwnValuesAfterFormCreate) {
    const Board b = created();
    EXPECT_EQ(b.Image1.Left, 256);
    EXPECT_EQ(b.Image1.Top, 268);
    EXPECT_EQ(b.Panel3.Left, 184);
    EXPECT_EQ(b.Panel3.Top, 472);
    EXPECT_EQ(b.ScrollBar1.Position, 0);
    EXPECT_EQ(b.Label3.Caption, "***");
    EXPECT_EQ(b.Label9.Caption, "00");
    EXPECT_EQ(b.Timer1.Interval, 100);
    EXPECT_EQ(b.dx, 0);
    EXPECT_EQ(b.dy, 0);
    EXPECT_EQ(b.points, 0);
    EXPECT_EQ(b.reach, 100);
    EXPECT_EQ(b.snaptop, 404);
}

// The values set here differ from the starting ones; on a fresh board a reset to 256, 268 or "00"
// would go unnoticed.
TEST(Start, FormCreateLeavesControlsAndPointsAlone) {
    Board b;
    b.points = 7;
    b.Image1 = {10, 20};
    b.Label9.Caption = "7";
    FormCreate(b);
    EXPECT_EQ(b.points, 7);
    EXPECT_EQ(b.Image1.Left, 10);
    EXPECT_EQ(b.Image1.Top, 20);
    EXPECT_EQ(b.Label9.Caption, "7");
}

TEST(Start, NothingMovesBeforeASpeedIsChosen) {
    Board b = created();
    for (int i = 0; i < 50; ++i) Timer1Timer(b);
    EXPECT_EQ(b.Image1.Left, 256);
    EXPECT_EQ(b.Image1.Top, 268);
    EXPECT_EQ(b.Label3.Caption, "***");
}

// dx and dy are the steps before the choice. Only their signs count, as the new size comes from
// speed, and zero counts as negative: {0, 6} at speed 1 gives {-1, 1}.
struct SpeedCase {
    std::int32_t dx, dy, speed;
    std::int32_t wantDx, wantDy;
    const char* wantCaption;
};

class SpeedChoice : public testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedChoice, KeepsEachAxisDirectionAndZeroGoesNegative) {
    const SpeedCase c = GetParam();
    Board b = created();
    b.dx = c.dx;
    b.dy = c.dy;
    setSpeed(b, c.speed);
    EXPECT_EQ(b.dx, c.wantDx);
    EXPECT_EQ(b.dy, c.wantDy);
    EXPECT_EQ(b.Label3.Caption, c.wantCaption);
}

INSTANTIATE_TEST_SUITE_P(Table, SpeedChoice,
                         testing::Values(SpeedCase{0, 0, 3, -3, -3, "3"},     // first choice: up and left
                                         SpeedCase{5, -5, 2, 2, -2, "2"},     // each axis keeps its sign
                                         SpeedCase{-4, 4, 10, -10, 10, "10"}, //
                                         SpeedCase{7, 7, 0, 0, 0, "0"},       // stop
                                         SpeedCase{0, 0, 4, -4, -4, "4"},     // after a stop: up and left
                                         SpeedCase{0, 6, 1, -1, 1, "1"},      // one zero axis
                                         SpeedCase{-2, -2, 0, 0, 0, "0"}));

TEST(SpeedChoiceSequence, StopThenRestartGoesUpAndLeftWhateverTheDirectionBefore) {
    Board b = created();
    b.dx = 7;
    b.dy = 7;
    setSpeed(b, 0);
    setSpeed(b, 4);
    EXPECT_EQ(b.dx, -4);
    EXPECT_EQ(b.dy, -4);
}

// The handler runs at every position on the way. The steps shrink from 5 to 0, which loses the
// direction, then grow as -1, -2, -3.
TEST(SpeedChoiceSequence, ThumbDragVisitingZeroRestartsUpAndLeft) {
    Board b = created();
    b.dx = 5;
    b.dy = 5;
    for (std::int32_t pos : {4, 3, 2, 1, 0, 1, 2, 3}) setSpeed(b, pos);
    EXPECT_EQ(b.dx, -3);
    EXPECT_EQ(b.dy, -3);
    EXPECT_EQ(b.Label3.Caption, "3");
}

TEST(Tick, FirstTickAsksForOneMillisecond) {
    Board b = created();
    Timer1Timer(b);
    EXPECT_EQ(b.Timer1.Interval, 1);
    Timer1Timer(b);
    EXPECT_EQ(b.Timer1.Interval, 1);
}

struct EdgeCase {
    const char* name;
    Placed at;  // the picture at the start of the tick
    std::int32_t dx, dy;
    std::int32_t wantDx, wantDy;
};

class Edges : public testing::TestWithParam<EdgeCase> {};

// The tick decides on the turn from the place before the move, then adds the turned step. From
// Left 586, dx 5 becomes -5 and Left ends at 581; from 585 it stays 5 and Left ends at 590.
TEST_P(Edges, TurnOnlyStrictlyPastTheLimitThenMove) {
    const EdgeCase c = GetParam();
    Board b = created();
    b.Image1 = c.at;
    b.dx = c.dx;
    b.dy = c.dy;
    Timer1Timer(b);
    EXPECT_EQ(b.dx, c.wantDx);
    EXPECT_EQ(b.dy, c.wantDy);
    EXPECT_EQ(b.Image1.Left, c.at.Left + c.wantDx);
    EXPECT_EQ(b.Image1.Top, c.at.Top + c.wantDy);
}

// BottomAt380 puts the picture 116 to the right of the paddle's 184, outside the band, so it would
// rebound if 380 counted as past. RightPastMovingLeft goes from 590 to 593, further out.
INSTANTIATE_TEST_SUITE_P(Table, Edges,
                         testing::Values(EdgeCase{"RightAt585", {585, 200}, 5, 5, 5, 5},
                                         EdgeCase{"RightPast", {586, 200}, 5, 5, -5, 5},
                                         EdgeCase{"LeftAt0", {0, 200}, -5, 5, -5, 5},
                                         EdgeCase{"LeftPast", {-1, 200}, -5, 5, 5, 5},
                                         EdgeCase{"TopAt0", {300, 0}, 5, -5, 5, -5},
                                         EdgeCase{"TopPast", {300, -1}, 5, -5, 5, 5},
                                         EdgeCase{"BottomAt380", {300, 380}, 5, 5, 5, 5},
                                         // Turns negate: a picture already heading back turns outward again.
                                         EdgeCase{"RightPastMovingLeft", {590, 200}, -3, 3, 3, 3},
                                         EdgeCase{"CornerPast", {-2, -2}, -4, -4, 4, 4}),
                         caseName<EdgeCase>);

TEST(Tick, PaddleGoesBackToItsRowAtAnySpeed) {
    Board b = created();
    b.Panel3 = {300, 123};
    Timer1Timer(b);
    EXPECT_EQ(b.Panel3.Top, 472);
    EXPECT_EQ(b.Panel3.Left, 300);
    EXPECT_EQ(b.Image1.Left, 256);  // speed 0: nothing else moves
    EXPECT_EQ(b.Image1.Top, 268);
}

struct BottomCase {
    const char* name;
    std::int32_t offset;  // picture Left minus paddle Left
    std::int32_t wantDy;  // dy was +4 on the line
};

class BottomLine : public testing::TestWithParam<BottomCase> {};

// Both bounds belong to the outside. With the paddle at 300, offset -99 puts the picture at 201:
// dy stays 4 and Top becomes 384. Offset -100 puts it at 200: dy becomes -4 and Top 376.
TEST_P(BottomLine, ReboundsOutsideTheBandAndIsHeldInside) {
    const BottomCase c = GetParam();
    Board b = created();
    b.Panel3.Left = 300;
    b.Image1 = {300 + c.offset, 383};
    // Without a sideways step the offset can't change during the tick, and Left, from 50 to 550,
    // stays clear of both side limits.
    b.dx = 0;
    b.dy = 4;
    Timer1Timer(b);
    EXPECT_EQ(b.dy, c.wantDy);
    EXPECT_EQ(b.Image1.Top, 380 + c.wantDy);  // put back on the line, then moved
}

INSTANTIATE_TEST_SUITE_P(Table, BottomLine,
                         testing::Values(BottomCase{"FarLeft", -250, -4}, BottomCase{"AtLeftBound", -100, -4},
                                         BottomCase{"InsideLeftBound", -99, 4}, BottomCase{"Middle", 0, 4},
                                         BottomCase{"InsideRightBound", 99, 4}, BottomCase{"AtRightBound", 100, -4},
                                         BottomCase{"FarRight", 250, -4}),
                         caseName<BottomCase>);

TEST(BottomLineHold, HeldPictureSlidesAlongUntilItLeavesTheBandThenRebounds) {
    Board b = created();
    b.Panel3.Left = 300;
    b.Image1 = {380, 376};
    b.dx = 6;
    b.dy = 6;
    Timer1Timer(b);  // 376 is above the line: plain move
    EXPECT_EQ(b.Image1.Top, 382);
    std::int32_t ticksHeld = 0;
    // Ends because dx carries the picture out of the band. The tick that turns dy is the last and
    // isn't counted; with dx 0 the picture would be held for good and the loop would not end.
    while (b.dy > 0) {
        Timer1Timer(b);
        if (b.dy > 0) {
            ++ticksHeld;
            EXPECT_EQ(b.Image1.Top, 386);
        }
    }
    // Left edge 386 ... 398 are inside the band, 404 is the first at or past P + 100.
    EXPECT_EQ(ticksHeld, 3);
    EXPECT_EQ(b.Image1.Top, 374);
}

// With dy 0 the picture is put on 380 and stays there. That isn't strictly past the limit, so the
// second tick finds nothing to correct.
TEST(BottomLineHold, HeldPictureAtSpeedZeroEndsOnTheLineAndLeavesIt) {
    Board b = created();
    b.Panel3.Left = 300;
    b.Image1 = {300, 385};
    b.dx = 5;
    b.dy = 5;
    setSpeed(b, 0);
    Timer1Timer(b);
    EXPECT_EQ(b.Image1.Top, 380);
    Timer1Timer(b);
    EXPECT_EQ(b.Image1.Top, 380);
    EXPECT_EQ(b.dy, 0);
}

// Pictures beyond an edge when the speed changes stay trapped there.
struct TrapCase {
    const char* name;
    Placed at;
    std::int32_t dx, dy;  // steps as the speed choice finds them
    std::int32_t speed;
    std::vector<std::int32_t> lefts;  // Left after each tick
};

class Trapped : public testing::TestWithParam<TrapCase> {};

// One new step is too short to bring the picture back inside, so it turns on every tick. At 595
// with speed 1 the step becomes -1 and gives 594, still over 585, then becomes 1 and gives 595
// again.
TEST_P(Trapped, GoesBackAndForthBeyondTheEdge) {
    const TrapCase c = GetParam();
    Board b = created();
    b.Image1 = c.at;
    b.dx = c.dx;
    b.dy = c.dy;
    setSpeed(b, c.speed);
    std::vector<std::int32_t> lefts;
    for (std::size_t i = 0; i < c.lefts.size(); ++i) {
        Timer1Timer(b);
        lefts.push_back(b.Image1.Left);
    }
    EXPECT_EQ(lefts, c.lefts);
}

INSTANTIATE_TEST_SUITE_P(Table, Trapped,
                         testing::Values(TrapCase{"RightSlowedDown", {595, 200}, 10, 10, 1, {594, 595, 594, 595}},
                                         TrapCase{"LeftSlowedDown", {-9, 200}, -10, 10, 3, {-6, -9, -6, -9}},
                                         TrapCase{"RightStoppedThenRestarted", {595, 200}, 0, 0, 2, {597, 595, 597, 595}}),
                         caseName<TrapCase>);

struct PaddleRuleCase {
    const char* name;
    Placed at;
    bool fires;
};

class PaddleRule : public testing::TestWithParam<PaddleRuleCase> {};

// The reach is 100 and the paddle stands at 300, so only Left 200 and 400 can fire, and only with
// Top over 380. Firing sets Top to snaptop, 404, and negates dy.
TEST_P(PaddleRule, FiresOnlyBelowTheLineAtExactlyOneReachAway) {
    const PaddleRuleCase c = GetParam();
    // Each handler gets a fresh board, since a hit by the first would leave Top and dy changed for
    // the second.
    for (auto handler : {mousemove, mouseclick}) {
        Board b = created();
        b.Panel3.Left = 300;
        b.Image1 = c.at;
        b.dx = 3;
        b.dy = 3;
        handler(b);
        EXPECT_EQ(b.Image1.Top, c.fires ? 404 : c.at.Top);
        EXPECT_EQ(b.dy, c.fires ? -3 : 3);
        EXPECT_EQ(b.Image1.Left, c.at.Left);
        EXPECT_EQ(b.dx, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PaddleRule,
                         testing::Values(PaddleRuleCase{"LeftBound", {200, 383}, true},
                                         PaddleRuleCase{"RightBound", {400, 383}, true},
                                         PaddleRuleCase{"JustBelowTheLine", {200, 381}, true},
                                         PaddleRuleCase{"OnTheLine", {200, 380}, false},
                                         PaddleRuleCase{"OnePixelIn", {201, 383}, false},
                                         PaddleRuleCase{"OnePixelOut", {199, 383}, false},
                                         PaddleRuleCase{"Middle", {300, 383}, false},
                                         PaddleRuleCase{"AboveRightBound", {400, 100}, false}),
                         caseName<PaddleRuleCase>);

// A hit leaves Left at 200 and Top at 404, still below the line, so each further call fires too
// and flips dy again. After two hits the tick gives dy -4 and Top 376, as after none; after one it
// gives 4 and 384.
TEST(PaddleRuleParity, EvenNumberOfHitsBetweenTicksLeavesTheTickUnchanged) {
    for (int hits = 0; hits <= 5; ++hits) {
        Board b = created();
        b.Panel3.Left = 300;
        b.Image1 = {200, 384};  // below the line at the band's left bound, moving right
        b.dx = 4;
        b.dy = 4;
        for (int i = 0; i < hits; ++i) mousemove(b);
        EXPECT_EQ(b.dy, hits % 2 == 0 ? 4 : -4) << hits;
        EXPECT_EQ(b.Image1.Top, hits == 0 ? 384 : 404) << hits;
        Timer1Timer(b);
        // At L = P - 100 only test b holds: one turn on the tick. An odd number of hits
        // already turned dy up, so the tick turns it back down and the picture stays low.
        EXPECT_EQ(b.dy, hits % 2 == 0 ? -4 : 4) << hits;
        EXPECT_EQ(b.Image1.Top, 380 + b.dy) << hits;
        EXPECT_EQ(b.Image1.Left, 204) << hits;
    }
}

// The hit turns dy to -4 and the first tick turns it back to 4. Left is then 196, outside the
// band, so the second tick turns dy once more and Top is 380 - 4.
TEST(PaddleRuleParity, OneHitMovingAwayStaysDownOneTickThenRebounds) {
    Board b = created();
    b.Panel3.Left = 300;
    b.Image1 = {200, 384};
    b.dx = -4;
    b.dy = 4;
    mousemove(b);
    Timer1Timer(b);
    EXPECT_EQ(b.Image1.Top, 384);
    EXPECT_EQ(b.Image1.Left, 196);
    Timer1Timer(b);
    EXPECT_EQ(b.dy, -4);
    EXPECT_EQ(b.Image1.Top, 376);
}

struct ClickCase {
    const char* name;
    std::int32_t speed;
    std::int32_t pointsBefore;
    std::int32_t wantPoints;
    const char* wantCaption;
};

class Clicks : public testing::TestWithParam<ClickCase> {};

// A click adds one point at a speed above 0 and clears them at speed 0. The caption has no
// padding, so cleared points show "0", not the "00" of the start.
TEST_P(Clicks, ScoreOrClearAndShowPlainDecimal) {
    const ClickCase c = GetParam();
    Board b = created();
    setSpeed(b, c.speed);
    b.points = c.pointsBefore;
    Image1Click(b);
    EXPECT_EQ(b.points, c.wantPoints);
    EXPECT_EQ(b.Label9.Caption, c.wantCaption);
}

INSTANTIATE_TEST_SUITE_P(Table, Clicks,
                         testing::Values(ClickCase{"FirstAtSpeed5", 5, 0, 1, "1"},
                                         ClickCase{"SecondAtSpeed5", 5, 1, 2, "2"},
                                         ClickCase{"ManyAtSpeed10", 10, 99, 100, "100"},
                                         ClickCase{"AtSpeed0", 0, 0, 0, "0"},
                                         ClickCase{"AtSpeed0ClearsPoints", 0, 42, 0, "0"}),
                         caseName<ClickCase>);

// The 100 ticks at speed 3 include turns at two edges: the picture gets to Left -2 after 86 ticks
// and to Top -2 after 90. Neither these nor the speed change may touch points or caption.
TEST(ClicksAlone, OtherEventsLeaveThePointsAlone) {
    Board b = created();
    setSpeed(b, 5);
    Image1Click(b);
    Image1Click(b);
    setSpeed(b, 3);
    for (int i = 0; i < 100; ++i) Timer1Timer(b);
    mousemove(b);
    EXPECT_EQ(b.points, 2);
    EXPECT_EQ(b.Label9.Caption, "2");
}

}  // namespace
}  // namespace ziruded
