#pragma once
// Ticks missed while no window was seen, run at once: the board ends exactly where that many
// calls of Timer1Timer leave it, at a cost that stops growing with the count.

#include <cstdint>

#include "board.h"

namespace ziruded {

// Runs `ticks` ticks on the board (none for 0 or fewer). Ticks alone change it meanwhile and
// it has finitely many states, so its path comes back on itself: whole laps are skipped.
void runTicks(Board& b, std::int64_t ticks);

}  // namespace ziruded
