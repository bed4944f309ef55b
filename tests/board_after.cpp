// Where the rules put the picture: from a board given on the command line, runs ticks and
// prints, for every tick count from FROM to TO, "N LEFT TOP DX DY". The end-to-end tests
// compare what they see on screen with it.
//   board_after LEFT TOP DX DY PADDLE_LEFT FROM TO
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rules.h"

int main(int argc, char* argv[]) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s LEFT TOP DX DY PADDLE_LEFT FROM TO\n", argv[0]);
        return 2;
    }
    const auto arg = [&](int i) { return static_cast<std::int32_t>(std::stol(argv[i])); };
    ziruded::Board b;
    ziruded::FormCreate(b);
    b.Image1 = {arg(1), arg(2)};
    b.dx = arg(3);
    b.dy = arg(4);
    b.Panel3.Left = arg(5);
    b.ScrollBar1.Position = std::abs(b.dx);
    const std::int32_t from = arg(6);
    const std::int32_t to = arg(7);
    for (std::int32_t n = 0; n <= to; ++n) {
        if (n >= from) std::printf("%d %d %d %d %d\n", n, b.Image1.Left, b.Image1.Top, b.dx, b.dy);
        ziruded::Timer1Timer(b);
    }
    return 0;
}
