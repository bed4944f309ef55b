// libFuzzer target: the input bytes are a sequence of player and timer events, applied to
// a fresh board after FormCreate; any broken invariant aborts with a message on stderr.
//
// Encoding: one opcode byte per event (taken modulo the number of events), then its operands.
// A missing operand byte reads as 0.
//   0 speed   s          ScrollBar1 Position = s % 11, then ScrollBar1Change
//   1 ticks   n          1 + n ticks (1..256), invariants checked after each one
//   2 drag    lo hi lo hi  paddle Left, then Top, each a little-endian int16
//   3 reach   side       paddle Left = picture Left - reach (side even) or + reach (odd)
//   4 mousemove
//   5 mouseclick
//   6 Image1Click
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rules.h"

namespace ziruded {
namespace {

enum class Event : std::uint8_t { Speed, Ticks, Drag, Reach, MouseMove, MouseClick, PictureClick, Count };

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool done() const { return pos_ >= size_; }

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : std::uint8_t{0}; }

    std::int16_t int16() {
        const auto lo = static_cast<std::uint16_t>(byte());
        const auto hi = static_cast<std::uint16_t>(byte());
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8U)));
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// What the rules promise, kept alongside the board from the events alone.
struct Expected {
    std::int32_t speed = 0;              // the speed set last, 0 before any
    bool speedSet = false;
    bool insideWhenSpeedSet = true;      // the picture starts at (256, 268)
    std::int32_t points = 0;
    bool clicked = false;
};

[[noreturn]] void fail(const char* what, std::size_t event, const Board& b) {
    std::fprintf(stderr,
                 "invariant broken after event %zu: %s\n"
                 "  picture (%d, %d)  paddle (%d, %d)  dx %d  dy %d  speed %d  points %d"
                 "  Label3 \"%s\"  Label9 \"%s\"  interval %d\n",
                 event, what, b.Image1.Left, b.Image1.Top, b.Panel3.Left, b.Panel3.Top, b.dx, b.dy,
                 b.ScrollBar1.Position, b.points, b.Label3.Caption.c_str(), b.Label9.Caption.c_str(),
                 b.Timer1.Interval);
    std::abort();
}

void check(bool ok, const char* what, std::size_t event, const Board& b) {
    if (!ok) fail(what, event, b);
}

bool insideAllEdges(const Placed& p) {
    return p.Left >= kLeftLimit && p.Left <= kRightLimit && p.Top >= kTopLimit && p.Top <= kBottomLine;
}

std::int32_t magnitude(std::int32_t v) { return v < 0 ? -v : v; }

void checkAfterTick(const Board& b, const Expected& e, std::size_t event) {
    check(b.Panel3.Top == kPaddleRow, "paddle not back on its row after a tick", event, b);
    check(b.Timer1.Interval == kTickInterval, "timer interval not 1 ms after a tick", event, b);
    if (!e.insideWhenSpeedSet) return;
    const std::int32_t s = e.speed;
    check(b.Image1.Left >= kLeftLimit - s && b.Image1.Left <= kRightLimit + s,
          "picture more than one step past a side edge", event, b);
    check(b.Image1.Top >= kTopLimit - s && b.Image1.Top <= kBottomLine + s,
          "picture more than one step past the top edge or the bottom line", event, b);
}

void checkAlways(const Board& b, const Expected& e, std::size_t event) {
    check(magnitude(b.dx) == e.speed, "|dx| is not the speed set last", event, b);
    check(magnitude(b.dy) == e.speed, "|dy| is not the speed set last", event, b);
    check(b.points == e.points, "points not as the clicks made them", event, b);
    check(b.Label9.Caption == (e.clicked ? std::to_string(e.points) : std::string("00")),
          "points readout does not match the points", event, b);
    check(b.Label3.Caption == (e.speedSet ? std::to_string(e.speed) : std::string("***")),
          "speed readout does not match the speed", event, b);
}

void apply(ByteReader& in, Board& b, Expected& e, std::size_t event) {
    constexpr auto kEvents = static_cast<std::uint8_t>(Event::Count);
    switch (static_cast<Event>(in.byte() % kEvents)) {
    case Event::Speed:
        b.ScrollBar1.Position = in.byte() % (kSpeedMax + 1);
        ScrollBar1Change(b);
        e.speed = b.ScrollBar1.Position;
        e.speedSet = true;
        e.insideWhenSpeedSet = insideAllEdges(b.Image1);
        break;
    case Event::Ticks: {
        const int ticks = 1 + in.byte();
        for (int i = 0; i < ticks; ++i) {
            Timer1Timer(b);
            checkAfterTick(b, e, event);
        }
        break;
    }
    case Event::Drag: {
        const std::int32_t left = in.int16();
        const std::int32_t top = in.int16();
        b.Panel3 = {left, top};
        break;
    }
    case Event::Reach:
        b.Panel3.Left = b.Image1.Left + (in.byte() % 2 == 0 ? -b.reach : b.reach);
        break;
    case Event::MouseMove:
        mousemove(b);
        break;
    case Event::MouseClick:
        mouseclick(b);
        break;
    case Event::PictureClick:
        Image1Click(b);
        e.points = b.ScrollBar1.Position == 0 ? 0 : e.points + 1;
        e.clicked = true;
        break;
    case Event::Count:
        break;
    }
}

}  // namespace
}  // namespace ziruded

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ziruded;
    ByteReader in(data, size);
    Board b;
    FormCreate(b);
    Expected e;
    checkAlways(b, e, 0);
    for (std::size_t event = 1; !in.done(); ++event) {
        apply(in, b, e, event);
        checkAlways(b, e, event);
    }
    return 0;
}
