#!/usr/bin/python3
"""The arithmetic the end-to-end tests read the moving picture with (pixels.py): which boards a
few looks at the screen allow, and when one of them shows at a place. BOARD_AFTER in the
environment is the rules' prediction (tests/board_after)."""

import os
import random
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pixels  # noqa: E402

RULES = os.environ.get("BOARD_AFTER", "")
PADDLE = 184  # the paddle's left edge at start, where the end-to-end tests leave it
MS = 1_000_000


def seen(*looks):
    """The boards seen at the last look; looks as (LEFT, TOP, MS_FROM_START)."""
    return pixels.boards_seen([(l, t, at * MS, at * MS) for l, t, at in looks], RULES, PADDLE, 10, 10)


class Boards(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.access(RULES, os.X_OK):
            raise RuntimeError(f"BOARD_AFTER is not a program: '{RULES}'")

    def test_looks_far_apart_keep_every_board_they_allow(self):
        # Seen on a loaded machine: 56,68 then 66,58 read 130 ms apart. One step up and right,
        # or 13 ticks into the top-left corner and back out on the same diagonal.
        self.assertEqual(seen((56, 68, 0), (66, 58, 130)), [(66, 58, 10, -10), (66, 58, 10, 10)])

    def test_looks_close_together_leave_no_room_for_a_turn(self):
        self.assertEqual(seen((56, 68, 0), (66, 58, 5)), [(66, 58, 10, -10)])

    def test_a_further_look_tells_them_apart(self):
        self.assertEqual(seen((56, 68, 0), (66, 58, 130), (76, 68, 140)), [(76, 68, 10, 10)])

    def test_the_same_place_twice_tells_nothing(self):
        self.assertEqual(len(seen((56, 68, 0), (56, 68, 5))), 4)

    def test_moves_the_rules_cannot_make_leave_nothing(self):
        self.assertEqual(seen((56, 68, 0), (300, 300, 10)), [])
        looks = "56 68 0 0\n300 300 10000000 10000000\n"
        run = subprocess.run([sys.executable, pixels.__file__, "boards", "--rules", RULES, "--paddle", str(PADDLE),
                              "--step", "10", "--tick-ms", "10"], input=looks, capture_output=True, text=True)
        self.assertEqual((run.returncode, run.stdout), (1, ""))

    def test_cut_at_an_edge(self):
        cases = [  # looks, the boards they allow
            # left -4 reads as 0; the left edge turns it
            ([(0, 90, 0), (6, 80, 10)], [(6, 80, 10, -10)]),
            # top -2 reads as -1; the top edge turns it
            ([(300, -1, 0), (310, 8, 10)], [(310, 8, 10, 10)]),
            # into the top-left corner: -4,-2 reads as 0,-1
            ([(6, 8, 0), (0, -1, 10), (6, 8, 20)], [(6, 8, 10, 10)]),
        ]
        for looks, boards in cases:
            with self.subTest(looks=looks):
                self.assertEqual(seen(*looks), boards)

    def test_held_on_the_bottom_line_by_the_paddle(self):
        # Within 100 px of the paddle's left edge it stays just below the line, moving sideways.
        self.assertEqual(seen((200, 390, 0), (190, 390, 10)), [(190, 390, -10, 10)])
        # Past the band it rebounds.
        self.assertEqual(seen((84, 390, 0), (74, 370, 10)), [(74, 370, -10, -10)])


class Reached(unittest.TestCase):
    def test_where_the_picture_came_back(self):
        # The board above was really 10,10: the rules put it at 76,320 after 355 ticks.
        boards = seen((56, 68, 0), (66, 58, 130))
        back = seen((76, 320, 0), (86, 310, 10))
        self.assertEqual(back, [(86, 310, 10, -10)])
        self.assertEqual(pixels.reached(boards, back, 400, RULES, PADDLE), [356])
        self.assertEqual(pixels.reached([(66, 58, 10, -10)], back, 400, RULES, PADDLE), [])
        self.assertEqual(pixels.reached(boards, back, 355, RULES, PADDLE), [])

    def test_most_ticks(self):
        cases = [  # spans in ms, the most ticks within them
            ([(0, 0)], 2),
            ([(0, 9)], 2),
            ([(0, 130)], 15),
            ([(0, 130), (1000, 1050)], 22),
        ]
        for spans, most in cases:
            with self.subTest(spans=spans):
                self.assertEqual(pixels.most_ticks([(a * MS, b * MS) for a, b in spans], 10), most)


class RowSpan(unittest.TestCase):
    NAVY, WHITE, GREEN = bytes([0, 0, 128]), bytes([255, 255, 255]), bytes([0, 128, 0])

    @staticmethod
    def one_by_one(row, wanted, inside):
        hits = [i for i in range(len(row) // 3) if (row[3 * i : 3 * i + 3] == wanted) == inside]
        return (hits[0], hits[-1]) if hits else None

    def test_colours_across_two_pixels_are_not_a_pixel(self):
        # 0,0 | 128,0 ... holds the bytes of navy across a pixel's edge.
        row = bytes([255, 0, 0, 128, 0, 0]) + self.NAVY + bytes([0, 0, 0, 128, 255, 255])
        self.assertEqual(pixels.row_span(row, self.NAVY, True), (2, 2))
        self.assertEqual(pixels.row_span(row, self.NAVY, False), (0, 4))
        self.assertIsNone(pixels.row_span(self.WHITE * 5, self.WHITE, False))
        self.assertIsNone(pixels.row_span(self.WHITE * 5, self.NAVY, True))

    def test_as_reading_pixel_by_pixel(self):
        rng = random.Random(7)
        for _ in range(3000):
            row = b"".join(rng.choice([self.NAVY, self.WHITE, self.GREEN, bytes([0, 0, 0])]) for _ in range(rng.randint(1, 12)))
            for wanted in (self.NAVY, self.WHITE):
                for inside in (True, False):
                    self.assertEqual(pixels.row_span(row, wanted, inside), self.one_by_one(row, wanted, inside),
                                     (row.hex(), wanted.hex(), inside))


if __name__ == "__main__":
    unittest.main()
