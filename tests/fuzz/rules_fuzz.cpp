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

#include "../invariants.h"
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

void check(const char* broken, std::size_t event, const Board& b) {
    if (broken) fail(broken, event, b);
}

void apply(ByteReader& in, Board& b, Invariants& promised, std::size_t event) {
    constexpr auto kEvents = static_cast<std::uint8_t>(Event::Count);
    switch (static_cast<Event>(in.byte() % kEvents)) {
    case Event::Speed:
        b.ScrollBar1.Position = in.byte() % (kSpeedMax + 1);
        ScrollBar1Change(b);
        promised.speedSet(b);
        break;
    case Event::Ticks: {
        const int ticks = 1 + in.byte();
        for (int i = 0; i < ticks; ++i) {
            Timer1Timer(b);
            check(promised.brokenByTick(b), event, b);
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
        promised.pictureClicked(b);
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
    Invariants promised;
    check(promised.broken(b), 0, b);
    for (std::size_t event = 1; !in.done(); ++event) {
        apply(in, b, promised, event);
        check(promised.broken(b), event, b);
    }
    return 0;
}
