// Where the rules put the picture: for every board read on standard input, one a line as
// "LEFT TOP DX DY", runs ticks and prints "I N LEFT TOP DX DY" for every tick count N from 0 to
// TO, I the board's line number from 0. The end-to-end tests compare what they see on screen
// with it (pixels.py).
//   board_after PADDLE_LEFT TO < BOARDS
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rules.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PADDLE_LEFT TO < BOARDS\n", argv[0]);
        return 2;
    }
    const auto paddle = static_cast<std::int32_t>(std::stol(argv[1]));
    const auto to = static_cast<std::int32_t>(std::stol(argv[2]));
    int left = 0, top = 0, dx = 0, dy = 0;
    for (int i = 0; std::scanf("%d %d %d %d", &left, &top, &dx, &dy) == 4; ++i) {
        ziruded::Board b;
        ziruded::FormCreate(b);
        b.Image1 = {left, top};
        b.dx = dx;
        b.dy = dy;
        b.Panel3.Left = paddle;
        b.ScrollBar1.Position = std::abs(b.dx);
        for (std::int32_t n = 0; n <= to; ++n) {
            std::printf("%d %d %d %d %d %d\n", i, n, b.Image1.Left, b.Image1.Top, b.dx, b.dy);
            ziruded::Timer1Timer(b);
        }
    }
    return std::ferror(stdin) ? 1 : 0;
}
