// Cost of the rules alone: one tick, a mix of events as a player makes them, and the catch-up
// when a window shows again after a long absence.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "catchup.h"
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

constexpr std::int64_t kTicksPerHour = 360'000;  // one every 10 ms

// The ticks of an absence run at once, from the start place at a speed, the paddle at `paddle`.
void BM_CatchUp(benchmark::State& state, std::int32_t speed, std::int32_t paddle, std::int64_t ticks) {
    Board start;
    FormCreate(start);
    start.ScrollBar1.Position = speed;
    ScrollBar1Change(start);
    start.Panel3.Left = paddle;
    for (auto _ : state) {
        Board b = start;
        runTicks(b, ticks);
        benchmark::DoNotOptimize(b);
    }
}
// At speed 10 the path repeats every 4,130 ticks; at speed 1, with the paddle far left, only
// every 895,762 ticks (2.5 hours), the longest lap of any speed: its catch-up costs laps too.
BENCHMARK_CAPTURE(BM_CatchUp, speed10_hour, 10, 184, kTicksPerHour)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CatchUp, speed10_day, 10, 184, 24 * kTicksPerHour)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CatchUp, speed10_week, 10, 184, 7 * 24 * kTicksPerHour)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CatchUp, speed10_year, 10, 184, 365 * 24 * kTicksPerHour)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CatchUp, speed1_paddle_far_left_hour, 1, -200, kTicksPerHour)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CatchUp, speed1_paddle_far_left_year, 1, -200, 365 * 24 * kTicksPerHour)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
