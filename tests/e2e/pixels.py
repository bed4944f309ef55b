#!/usr/bin/python3
"""Reads a PPM (P6) screenshot and answers one question about its pixels, or about the places
and times of the picture seen on them (standard library only).

  pixels.py bbox FILE X0 Y0 X1 Y1 (--colour R,G,B | --not-colour R,G,B)
      Bounding box "x0 y0 x1 y1" (inclusive) of the pixels of that colour, or of any other
      colour, inside the rectangle X0..X1-1, Y0..Y1-1; "none" when there is none.
  pixels.py digest FILE X Y W H
      A digest of the pixels of the rectangle: equal digests, equal pixels.
  pixels.py pixel FILE X Y
      "R G B" of one pixel.
  pixels.py contrast FILE X Y W H [--ink R,G,B]
      "RATIO BACKGROUND INK": the background is the commonest colour of the rectangle, the ink
      the colour given or else the rectangle's colour of highest contrast with the background
      (a text's darkest or lightest glyph pixel), the ratio their contrast as WCAG 2 defines it,
      from 1.00 (the same luminance) to 21.00 (black on white). Colours as R,G,B.
  pixels.py diff FILE_A FILE_B
      "0" when the two images have the same pixels, else "N X0 Y0 X1 Y1": how many pixels
      differ and their bounding box (inclusive); "size" when their sizes differ.
  pixels.py words FILE Y0 Y1 [--gap N]
      Centre x of each run of columns with dark pixels (text) in rows Y0..Y1-1, runs closer
      than N columns (default 6) joined: the captions of a menu bar, left to right.
  pixels.py handle FILE X0 X1 Y --steps N
      The value 0..N a horizontal scroll bar shows in row Y, whose handle travels from X0 to
      X1-1: the handle is the longest run of pixels unlike the colour most of the row has (the
      groove's); "none" when the row is all one colour (not drawn).
  pixels.py ticks --tick-ms MS FROM TO [FROM TO ...]
      The most ticks the game can run within those spans of time (ns): it runs none before it
      falls due, and they fall due MS apart.
  pixels.py boards --rules BOARD_AFTER --paddle LEFT --step S --tick-ms MS
      Reads looks at the moving picture, "LEFT TOP T0 T1" a line in the order taken (where it
      showed, read between T0 and T1 ns), and prints every board "LEFT TOP DX DY" that the
      rules (BOARD_AFTER, with the paddle at LEFT and steps of S px) can have shown at the last
      look, starting from one shown at the first, with no more ticks between two looks than
      fit in the time between them. Exit status 1 when none can.
  pixels.py reached FILE --within N --rules BOARD_AFTER --paddle LEFT
      Reads boards "LEFT TOP DX DY" and prints every tick count from 0 to N after which one of
      them is one of the boards in FILE. Exit status 1 when none is.
A picture past the play area's left or top edge is cut there: its left reads as 0 and its top
as -1 (its drawing starts one row below its top).
"""

import argparse
import collections
import hashlib
import subprocess
import sys


class Image:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields, pos = [], 0
        while len(fields) < 4:  # magic, width, height, maxval; '#' comments allowed
            while data[pos : pos + 1].isspace():
                pos += 1
            if data[pos : pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end : end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6":
            raise SystemExit(f"{path}: not a binary PPM")
        self.width, self.height, maxval = (int(v) for v in fields[1:])
        raw = data[pos + 1 :]
        if maxval > 255:  # 16-bit samples, big-endian: keep the high byte
            raw = raw[0::2]
        self.pixels = raw
        if len(raw) < self.width * self.height * 3:
            raise SystemExit(f"{path}: truncated")

    def rgb(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i : i + 3])

    def clip(self, x0, y0, x1, y1):
        return max(0, x0), max(0, y0), min(self.width, x1), min(self.height, y1)


def colour(text):
    parts = tuple(int(v) for v in text.split(","))
    if len(parts) != 3:
        raise argparse.ArgumentTypeError("R,G,B")
    return parts


def row_span(row, wanted, inside):
    """First and last pixel index of ROW (RGB bytes) that is WANTED, or (INSIDE false) that is
    not; None when none is. Byte searches and compares, not a loop over the pixels: the tests
    ask this of every row of the screen, many times a second."""
    n = len(row) // 3
    if inside:
        left = row.find(wanted)
        while left % 3 and left != -1:
            left = row.find(wanted, left + 1)
        if left == -1:
            return None
        right = row.rfind(wanted)
        while right % 3:
            right = row.rfind(wanted, 0, right + 2)
        return left // 3, right // 3
    plain = wanted * n
    if row == plain:
        return None
    lo, hi = 0, n  # the first pixel unlike WANTED: row[:3 lo] is plain, row[:3 hi] is not
    while hi - lo > 1:
        mid = (lo + hi) // 2
        lo, hi = (mid, hi) if row[: 3 * mid] == plain[: 3 * mid] else (lo, mid)
    first = lo
    lo, hi = 0, n  # the same from the right end
    while hi - lo > 1:
        mid = (lo + hi) // 2
        lo, hi = (mid, hi) if row[len(row) - 3 * mid :] == plain[len(row) - 3 * mid :] else (lo, mid)
    return first, n - 1 - lo


def bbox(img, args):
    x0, y0, x1, y1 = img.clip(args.x0, args.y0, args.x1, args.y1)
    wanted = bytes(args.colour or args.not_colour)
    inside = args.colour is not None
    n = x1 - x0
    found = None
    for y in range(y0, y1):
        start = (y * img.width + x0) * 3
        span = row_span(img.pixels[start : start + n * 3], wanted, inside)
        if span is None:
            continue
        left, right = x0 + span[0], x0 + span[1]
        if found is None:
            found = [left, y, right, y]
        else:
            found = [min(found[0], left), found[1], max(found[2], right), y]
    print("none" if found is None else " ".join(map(str, found)))


def digest(img, args):
    x0, y0, x1, y1 = img.clip(args.x, args.y, args.x + args.w, args.y + args.h)
    h = hashlib.sha1()
    for y in range(y0, y1):
        i = (y * img.width + x0) * 3
        h.update(img.pixels[i : i + (x1 - x0) * 3])
    print(h.hexdigest())


def pixel(img, args):
    print(*img.rgb(args.x, args.y))


def luminance(rgb):
    """WCAG 2 relative luminance of an sRGB colour, 0 (black) to 1 (white)."""

    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast_ratio(a, b):
    """WCAG 2 contrast ratio of two colours, 1 to 21."""
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def rgb_text(rgb):
    return ",".join(map(str, rgb))


def contrast(img, args):
    x0, y0, x1, y1 = img.clip(args.x, args.y, args.x + args.w, args.y + args.h)
    counts = collections.Counter()
    for y in range(y0, y1):
        row = img.pixels[(y * img.width + x0) * 3 : (y * img.width + x1) * 3]
        counts.update(row[i : i + 3] for i in range(0, len(row), 3))
    if not counts:
        raise SystemExit("contrast: empty rectangle")
    background = tuple(counts.most_common(1)[0][0])
    ink = args.ink or max((tuple(c) for c in counts), key=lambda c: contrast_ratio(c, background))
    print(f"{contrast_ratio(background, ink):.2f} {rgb_text(background)} {rgb_text(ink)}")


def diff(img, args):
    other = Image(args.other)
    if (img.width, img.height) != (other.width, other.height):
        print("size")
        return
    n, box = 0, None
    for y in range(img.height):
        start, end = y * img.width * 3, (y + 1) * img.width * 3
        if img.pixels[start:end] == other.pixels[start:end]:
            continue
        for x in range(img.width):
            i = start + 3 * x
            if img.pixels[i : i + 3] != other.pixels[i : i + 3]:
                n += 1
                box = [x, y, x, y] if box is None else [min(box[0], x), box[1], max(box[2], x), y]
    print(0 if n == 0 else " ".join(map(str, [n, *box])))


def words(img, args):
    y0, y1 = max(0, args.y0), min(img.height, args.y1)
    dark = [any(sum(img.rgb(x, y)) < 3 * 128 for y in range(y0, y1)) for x in range(img.width)]
    runs = []
    for x, is_dark in enumerate(dark):
        if not is_dark:
            continue
        if runs and x - runs[-1][1] <= args.gap:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    print(" ".join(str((a + b) // 2) for a, b in runs))


def handle(img, args):
    x0, y, x1, _ = img.clip(args.x0, args.y, args.x1, args.y + 1)
    row = [img.rgb(x, y) for x in range(x0, x1)]
    groove = collections.Counter(row).most_common(1)[0][0]
    longest, start = None, None
    for x, rgb in enumerate(row + [groove]):
        if rgb != groove and start is None:
            start = x
        elif rgb == groove and start is not None:
            if longest is None or x - start > longest[1] - longest[0]:
                longest = (start, x)
            start = None
    if longest is None:
        print("none")
        return
    travel = len(row) - (longest[1] - longest[0])
    print(round(longest[0] * args.steps / travel) if travel > 0 else 0)


def most_ticks(spans, tick_ms):
    """The most ticks that can run within the spans (FROM, TO) in ns. The ticks fall due at least
    a period apart and none runs before it is due; a late one may run close to the next, and the
    first in a span may have fallen due long before it."""
    return sum(max(0, to - start) // (tick_ms * 1_000_000) + 2 for start, to in spans)


def shown(left, top):
    """Where a picture at LEFT TOP reads on a screenshot: cut at the left and top edges."""
    return max(left, 0), max(top, -1)


def boards_shown_at(left, top, step):
    """Every board moving S px a tick on both axes whose picture reads at LEFT TOP: one cut by an
    edge may be up to a step past it."""
    lefts = range(-step, 1) if left == 0 else [left]
    tops = range(-step, 0) if top == -1 else [top]
    return [(l, t, dx, dy) for l in lefts for t in tops for dx in (-step, step) for dy in (-step, step)]


def paths(rules, paddle, boards, ticks):
    """For each board, the boards the rules make of it after 0 to TICKS ticks."""
    text = "".join(f"{l} {t} {dx} {dy}\n" for l, t, dx, dy in boards)
    out = subprocess.run([rules, str(paddle), str(ticks)], input=text, capture_output=True, text=True, check=True)
    found = [[] for _ in boards]
    for line in out.stdout.splitlines():
        i, _, *board = (int(v) for v in line.split())
        found[i].append(tuple(board))
    return found


def boards_seen(looks, rules, paddle, step, tick_ms):
    """The boards the rules can have shown at the last of LOOKS ((LEFT, TOP, T0, T1)...)."""
    (left, top, t0, t1), *rest = looks
    boards = boards_shown_at(left, top, step)
    for left, top, u0, u1 in rest:
        n = most_ticks([(t0, u1)], tick_ms)
        boards = sorted({b for path in paths(rules, paddle, boards, n) for b in path if shown(*b[:2]) == (left, top)})
        t0 = u0
    return boards


def reached(boards, targets, within, rules, paddle):
    """The tick counts, 0 to WITHIN, after which one of BOARDS is one of TARGETS."""
    targets = set(targets)
    return sorted({n for path in paths(rules, paddle, boards, within) for n, b in enumerate(path) if b in targets})


def read_rows(stream):
    return [tuple(int(v) for v in line.split()) for line in stream if line.strip()]


def ticks(args):
    if len(args.times) % 2:
        raise SystemExit("ticks: FROM TO pairs")
    print(most_ticks(zip(args.times[0::2], args.times[1::2]), args.tick_ms))


def boards(args):
    found = boards_seen(read_rows(sys.stdin), args.rules, args.paddle, args.step, args.tick_ms)
    for board in found:
        print(*board)
    return 0 if found else 1


def reached_at(args):
    with open(args.targets) as f:
        targets = read_rows(f)
    found = reached(read_rows(sys.stdin), targets, args.within, args.rules, args.paddle)
    print(*found)
    return 0 if found else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("bbox")
    p.add_argument("file")
    for name in ("x0", "y0", "x1", "y1"):
        p.add_argument(name, type=int)
    which = p.add_mutually_exclusive_group(required=True)
    which.add_argument("--colour", type=colour)
    which.add_argument("--not-colour", type=colour)
    p.set_defaults(run=bbox)
    p = sub.add_parser("digest")
    p.add_argument("file")
    for name in ("x", "y", "w", "h"):
        p.add_argument(name, type=int)
    p.set_defaults(run=digest)
    p = sub.add_parser("pixel")
    p.add_argument("file")
    p.add_argument("x", type=int)
    p.add_argument("y", type=int)
    p.set_defaults(run=pixel)
    p = sub.add_parser("contrast")
    p.add_argument("file")
    for name in ("x", "y", "w", "h"):
        p.add_argument(name, type=int)
    p.add_argument("--ink", type=colour)
    p.set_defaults(run=contrast)
    p = sub.add_parser("diff")
    p.add_argument("file")
    p.add_argument("other")
    p.set_defaults(run=diff)
    p = sub.add_parser("words")
    p.add_argument("file")
    p.add_argument("y0", type=int)
    p.add_argument("y1", type=int)
    p.add_argument("--gap", type=int, default=6)
    p.set_defaults(run=words)
    p = sub.add_parser("handle")
    p.add_argument("file")
    for name in ("x0", "x1", "y"):
        p.add_argument(name, type=int)
    p.add_argument("--steps", type=int, required=True)
    p.set_defaults(run=handle)
    p = sub.add_parser("ticks")
    p.add_argument("times", nargs="+", type=int)
    p.add_argument("--tick-ms", type=int, required=True)
    p.set_defaults(run=ticks)
    p = sub.add_parser("boards")
    p.add_argument("--rules", required=True)
    p.add_argument("--paddle", type=int, required=True)
    p.add_argument("--step", type=int, required=True)
    p.add_argument("--tick-ms", type=int, required=True)
    p.set_defaults(run=boards)
    p = sub.add_parser("reached")
    p.add_argument("targets")
    p.add_argument("--within", type=int, required=True)
    p.add_argument("--rules", required=True)
    p.add_argument("--paddle", type=int, required=True)
    p.set_defaults(run=reached_at)
    args = parser.parse_args()
    if "file" in args:
        return args.run(Image(args.file), args)
    return args.run(args)


if __name__ == "__main__":
    sys.exit(main())
