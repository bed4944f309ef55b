#include "catchup.h"

#include "rules.h"

namespace ziruded {

// Brent's cycle detection: `mark` is the board after 2^k ticks, and each board of the next 2^k
// ticks is compared with it. A match `lap` ticks after the mark means the path repeats every
// `lap` ticks from there on. The whole board is compared, so a value that a tick made grow
// (a counter) would never match: the ticks would then all run, still exact.
void runTicks(Board& b, std::int64_t ticks) {
    Board mark = b;
    std::int64_t window = 1;
    std::int64_t lap = 0;
    while (ticks > 0) {
        Timer1Timer(b);
        --ticks;
        ++lap;
        if (b == mark) {
            ticks %= lap;
            break;
        }
        if (lap == window) {
            mark = b;
            window *= 2;
            lap = 0;
        }
    }
    for (; ticks > 0; --ticks) Timer1Timer(b);
}

}  // namespace ziruded
