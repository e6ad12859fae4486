#!/usr/bin/python3
"""The "chords" calibration's choice among the offsets tried (train.choose_holding_f1).

  /usr/bin/python3 -m unittest test_calibration      (from tools/training)
"""

import unittest

import train


class ChooseHoldingF1(unittest.TestCase):
    def test_choices(self):
        # (what it shows, offsets tried {offset: (near note F1, regions right)}, best F1 seen before,
        #  the offset to choose, the best F1 seen after)
        cases = [
            ("more regions within the held F1 win",
             {0.0: (0.530, 0.80), -0.5: (0.527, 0.85), -1.0: (0.520, 0.90)}, 0.530, -0.5, 0.530),
            ("exactly at the edge of the hold is inside it",
             {0.0: (0.530, 0.80), -0.5: (0.525, 0.85)}, 0.530, -0.5, 0.530),
            ("a better F1 tried here raises the bar for every offset",
             {0.0: (0.520, 0.90), 0.5: (0.540, 0.70), -0.5: (0.537, 0.75)}, 0.520, -0.5, 0.540),
            ("the best F1 of an earlier pass holds the bar here",
             {0.0: (0.526, 0.80), -0.5: (0.520, 0.95)}, 0.530, 0.0, 0.530),
            ("equal regions: the higher F1",
             {0.0: (0.528, 0.85), -0.5: (0.530, 0.85)}, 0.530, -0.5, 0.530),
            ("equal regions and F1: the smaller offset",
             {0.0: (0.530, 0.85), -0.5: (0.530, 0.85), 1.0: (0.530, 0.85)}, 0.530, 0.0, 0.530),
            ("nothing better: no shift",
             {0.0: (0.530, 0.85), -0.5: (0.510, 0.90), 0.5: (0.531, 0.80)}, 0.530, 0.0, 0.531),
        ]
        for name, tried, before, offset, after in cases:
            with self.subTest(name):
                chosen, best = train.choose_holding_f1(tried, before)
                self.assertEqual(chosen, offset)
                self.assertAlmostEqual(best, after)

    def test_wide_note_grid_reaches_below_the_old_one(self):
        self.assertLess(min(train.WIDE_GRIDS["note"]), min(train.GRIDS["note"]))
        self.assertNotIn(0.0, train.WIDE_GRIDS["note"])
        self.assertEqual(train.WIDE_GRIDS["onset"], train.GRIDS["onset"])


if __name__ == "__main__":
    unittest.main()
