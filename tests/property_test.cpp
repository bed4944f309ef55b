// Long random sequences of player and timer events against the invariants of the rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "rules.h"

namespace ziruded {
namespace {

bool insideAllEdges(const Placed& p) {
    return p.Left >= kLeftLimit && p.Left <= kRightLimit && p.Top >= kTopLimit && p.Top <= kBottomLine;
}

TEST(Invariants, HoldOverLongRandomEventSequences) {
    std::mt19937 rng(20261214);
    std::uniform_int_distribution<int> event(0, 99);
    std::uniform_int_distribution<std::int32_t> speed(kSpeedMin, kSpeedMax);
    std::uniform_int_distribution<std::int32_t> paddleLeft(-2000, 2000);
    std::uniform_int_distribution<std::int32_t> paddleTop(-2000, 2000);

    for (int run = 0; run < 200; ++run) {
        Board b;
        FormCreate(b);
        std::int32_t lastSpeed = 0;
        bool insideAtLastSpeed = true;
        for (int step = 0; step < 5000; ++step) {
            const int e = event(rng);
            if (e < 8) {
                b.ScrollBar1.Position = speed(rng);
                ScrollBar1Change(b);
                lastSpeed = b.ScrollBar1.Position;
                insideAtLastSpeed = insideAllEdges(b.Image1);
            } else if (e < 14) {
                b.Panel3 = {paddleLeft(rng), paddleTop(rng)};  // a drag can take it anywhere
            } else if (e < 20) {
                // Paddle moves within reach of the picture, so the exact-equality rule does fire.
                const std::int32_t side = e % 2 == 0 ? b.reach : -b.reach;
                b.Panel3.Left = b.Image1.Left + side;
            } else if (e < 26) {
                mousemove(b);
            } else if (e < 28) {
                mouseclick(b);
            } else if (e < 32) {
                const std::int32_t before = b.points;
                Image1Click(b);
                EXPECT_EQ(b.points, b.ScrollBar1.Position == 0 ? 0 : before + 1);
                EXPECT_EQ(b.Label9.Caption, std::to_string(b.points));
            } else {
                Timer1Timer(b);
                ASSERT_EQ(b.Panel3.Top, kPaddleRow);
                ASSERT_EQ(b.Timer1.Interval, kTickInterval);
                if (insideAtLastSpeed) {
                    const std::int32_t s = lastSpeed;
                    ASSERT_GE(b.Image1.Left, kLeftLimit - s) << "run " << run << " step " << step;
                    ASSERT_LE(b.Image1.Left, kRightLimit + s) << "run " << run << " step " << step;
                    ASSERT_GE(b.Image1.Top, kTopLimit - s) << "run " << run << " step " << step;
                    ASSERT_LE(b.Image1.Top, kBottomLine + s) << "run " << run << " step " << step;
                }
            }
            ASSERT_EQ(std::abs(b.dx), lastSpeed);
            ASSERT_EQ(std::abs(b.dy), lastSpeed);
        }
    }
}

}  // namespace
}  // namespace ziruded
