#pragma once
// The game's rules: one function per event handler, each acting on the board only.
// The window layer writes the player's own inputs (the scroll bar's new position, the
// paddle's place during a drag) into the board before it runs the matching handler.

#include "board.h"

namespace ziruded {

constexpr std::int32_t kSpeedMin = 0;
constexpr std::int32_t kSpeedMax = 10;
constexpr std::int32_t kLeftLimit = 0;     // a Left below it turns the picture
constexpr std::int32_t kTopLimit = 0;      // a Top below it turns the picture
constexpr std::int32_t kRightLimit = 585;  // a Left above it turns the picture
constexpr std::int32_t kBottomLine = 380;  // a Top above it is on the bottom line
constexpr std::int32_t kPaddleRow = 472;   // the paddle's Top after every tick
constexpr std::int32_t kTickInterval = 1;  // ms asked for from the first tick on
constexpr std::int32_t kStartReach = 100;
constexpr std::int32_t kStartSnapTop = 404;

// Main window created: sets dx, dy, reach and snaptop; touches no control.
void FormCreate(Board& b);

// The scroll bar's position changed (and only then): new speed, same direction per axis.
void ScrollBar1Change(Board& b);

// One tick: interval, side and top edges, paddle row, bottom line, then the move.
void Timer1Timer(Board& b);

// The paddle rule, run by a mouse move over the paddle and by a click on it.
void mousemove(Board& b);
void mouseclick(Board& b);

// A click on the picture: a point, or back to zero at speed 0.
void Image1Click(Board& b);

}  // namespace ziruded
