#pragma once
// What the game remembers: the control properties the rules read and write, and the
// game's own values. The windows mirror this board; they never keep a copy of the rules.

#include <cstdint>
#include <string>

namespace ziruded {

// Client coordinates of the main window, pixels, y downwards; a control's top-left corner.
struct Placed {
    std::int32_t Left;
    std::int32_t Top;
    bool operator==(const Placed&) const = default;
};

struct ScrollBarState {
    std::int32_t Position;  // the speed, 0..10
    bool operator==(const ScrollBarState&) const = default;
};

struct LabelState {
    std::string Caption;
    bool operator==(const LabelState&) const = default;
};

struct TimerState {
    std::int32_t Interval;  // milliseconds between ticks, as the rules ask for it
    bool operator==(const TimerState&) const = default;
};

struct Board {
    // Control properties, at their layout values.
    Placed Image1{256, 268};        // the picture, 73 x 93
    Placed Panel3{184, 472};        // the paddle, 89 x 33
    ScrollBarState ScrollBar1{0};
    LabelState Label3{"***"};       // speed readout
    LabelState Label9{"00"};        // points readout
    TimerState Timer1{100};

    // The game's own values: zero until FormCreate sets them, as module variables are.
    std::int32_t dx = 0;       // pixels per tick, negative moves left
    std::int32_t dy = 0;       // pixels per tick, negative moves up
    std::int32_t points = 0;
    std::int32_t reach = 0;    // paddle reach from its left edge, pixels
    std::int32_t snaptop = 0;  // the top the paddle rule gives the picture

    bool operator==(const Board&) const = default;
};

}  // namespace ziruded
