// Long random sequences of player and timer events against the invariants of the rules.
#include <gtest/gtest.h>

#include <random>

#include "invariants.h"
#include "rules.h"

namespace ziruded {
namespace {

TEST(Invariants, HoldOverLongRandomEventSequences) {
    std::mt19937 rng(20261214);
    std::uniform_int_distribution<int> event(0, 99);
    std::uniform_int_distribution<std::int32_t> speed(kSpeedMin, kSpeedMax);
    std::uniform_int_distribution<std::int32_t> paddleLeft(-2000, 2000);
    std::uniform_int_distribution<std::int32_t> paddleTop(-2000, 2000);

    for (int run = 0; run < 200; ++run) {
        Board b;
        FormCreate(b);
        Invariants promised;
        for (int step = 0; step < 5000; ++step) {
            const int e = event(rng);
            const char* broken = nullptr;
            if (e < 8) {
                b.ScrollBar1.Position = speed(rng);
                ScrollBar1Change(b);
                promised.speedSet(b);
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
                Image1Click(b);
                promised.pictureClicked(b);
            } else {
                Timer1Timer(b);
                broken = promised.brokenByTick(b);
            }
            if (!broken) broken = promised.broken(b);
            ASSERT_FALSE(broken) << broken << ": run " << run << " step " << step << ", picture "
                                 << b.Image1.Left << ',' << b.Image1.Top << " speed " << b.ScrollBar1.Position;
        }
    }
}

}  // namespace
}  // namespace ziruded
