#include "rules.h"

namespace ziruded {

namespace {

// Every turn negates the step; a zero step stays zero.
void turn(std::int32_t& step) { step = -step; }

// A zero step counts as neither rightward nor downward, so it takes the negative direction.
std::int32_t keepDirection(std::int32_t step, std::int32_t speed) { return step > 0 ? speed : -speed; }

void paddleRule(Board& b) {
    if (b.Image1.Top <= kBottomLine) return;
    const std::int32_t L = b.Image1.Left;
    const std::int32_t P = b.Panel3.Left;
    if (L == P - b.reach || L == P + b.reach) {
        b.Image1.Top = b.snaptop;
        turn(b.dy);
    }
}

}  // namespace

void FormCreate(Board& b) {
    b.dx = 0;
    b.dy = 0;
    b.reach = kStartReach;
    b.snaptop = kStartSnapTop;
}

void ScrollBar1Change(Board& b) {
    const std::int32_t s = b.ScrollBar1.Position;
    b.Label3.Caption = std::to_string(s);
    b.dx = keepDirection(b.dx, s);
    b.dy = keepDirection(b.dy, s);
}

void Timer1Timer(Board& b) {
    b.Timer1.Interval = kTickInterval;

    if (b.Image1.Left > kRightLimit) turn(b.dx);
    if (b.Image1.Left < kLeftLimit) turn(b.dx);
    if (b.Image1.Top < kTopLimit) turn(b.dy);

    b.Panel3.Top = kPaddleRow;

    // Both tests apply: inside the paddle's band the two turns cancel and the picture is held.
    if (b.Image1.Top > kBottomLine) {
        const std::int32_t L = b.Image1.Left;
        const std::int32_t P = b.Panel3.Left;
        if (L > P - b.reach) {
            b.Image1.Top = kBottomLine;
            turn(b.dy);
        }
        if (L < P + b.reach) {
            b.Image1.Top = kBottomLine;
            turn(b.dy);
        }
    }

    b.Image1.Left += b.dx;
    b.Image1.Top += b.dy;
}

void mousemove(Board& b) { paddleRule(b); }

void mouseclick(Board& b) { paddleRule(b); }

void Image1Click(Board& b) {
    b.points += 1;
    if (b.ScrollBar1.Position == 0) b.points = 0;
    b.Label9.Caption = std::to_string(b.points);
}

}  // namespace ziruded
