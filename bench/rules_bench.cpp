// Cost of the rules alone: one tick, and a mix of events as a player makes them.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "rules.h"

namespace {

using namespace ziruded;

void BM_Tick(benchmark::State& state) {
    Board b;
    FormCreate(b);
    b.ScrollBar1.Position = 10;
    ScrollBar1Change(b);
    for (auto _ : state) {
        Timer1Timer(b);
        benchmark::DoNotOptimize(b.Image1);
    }
}
BENCHMARK(BM_Tick);

// Mostly ticks, with mouse moves over the paddle, paddle drags, clicks and speed changes.
void BM_PlayerMix(benchmark::State& state) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<int> events(4096);
    for (int& e : events) e = pick(rng);
    Board b;
    FormCreate(b);
    std::size_t i = 0;
    for (auto _ : state) {
        const int e = events[i++ % events.size()];
        if (e < 2) {
            b.ScrollBar1.Position = e == 0 ? 10 : 4;
            ScrollBar1Change(b);
        } else if (e < 4) {
            Image1Click(b);
        } else if (e < 14) {
            mousemove(b);
        } else if (e < 20) {
            b.Panel3.Left = (b.Panel3.Left + 37) % 600;
        } else {
            Timer1Timer(b);
        }
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_PlayerMix);

}  // namespace
