#!/usr/bin/python3
"""The "chords" and "recall" calibrations' choices among the offsets tried (train.choose_holding_f1,
train.choose_holding_recall).

  /usr/bin/python3 -m unittest test_calibration      (from tools/training)
"""

import unittest

import numpy as np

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

class ChooseHoldingRecall(unittest.TestCase):
    def test_choices(self):
        # (what it shows, offsets tried {offset: (near note F1, regions right, near recall)}, best
        #  F1 seen before, recall floor, the offset to choose, the best F1 seen after)
        cases = [
            ("the most regions among those at the floor and within the held F1",
             {0.0: (0.530, 0.80, 0.640), -0.5: (0.528, 0.85, 0.635), 0.5: (0.527, 0.83, 0.650)},
             0.530, 0.632, -0.5, 0.530),
            ("more regions below the floor lose to fewer at it",
             {0.0: (0.530, 0.80, 0.640), -0.5: (0.529, 0.90, 0.610)}, 0.530, 0.632, 0.0, 0.530),
            ("exactly at the floor is at it",
             {0.0: (0.530, 0.80, 0.640), -0.5: (0.529, 0.85, 0.632)}, 0.530, 0.632, -0.5, 0.530),
            ("recall at the floor but F1 outside the hold does not count",
             {0.0: (0.530, 0.80, 0.640), 1.0: (0.524, 0.95, 0.700)}, 0.530, 0.632, 0.0, 0.530),
            ("exactly at the edge of the hold is inside it",
             {0.0: (0.530, 0.80, 0.640), 0.5: (0.525, 0.85, 0.660)}, 0.530, 0.632, 0.5, 0.530),
            ("a better F1 tried here raises the bar for every offset",
             {0.0: (0.520, 0.90, 0.650), -0.5: (0.540, 0.70, 0.633), 0.5: (0.537, 0.75, 0.640)},
             0.520, 0.632, 0.5, 0.540),
            ("the best F1 of an earlier pass holds the bar here",
             {0.0: (0.526, 0.80, 0.640), 0.5: (0.524, 0.95, 0.660)}, 0.530, 0.632, 0.0, 0.530),
            ("none at the floor: the highest recall within the held F1",
             {0.0: (0.530, 0.85, 0.600), 0.5: (0.527, 0.80, 0.620), 1.0: (0.520, 0.75, 0.631)},
             0.530, 0.632, 0.5, 0.530),
            ("none at the floor, equal recall: the most regions",
             {0.0: (0.530, 0.80, 0.610), 0.5: (0.528, 0.84, 0.610)}, 0.530, 0.632, 0.5, 0.530),
            ("equal regions at the floor: the higher recall",
             {0.0: (0.530, 0.85, 0.640), 0.5: (0.526, 0.85, 0.650)}, 0.530, 0.632, 0.5, 0.530),
            ("equal regions and recall: the higher F1, then the smaller offset",
             {0.0: (0.528, 0.85, 0.640), -0.5: (0.530, 0.85, 0.640), 1.0: (0.530, 0.85, 0.640)},
             0.530, 0.632, -0.5, 0.530),
            ("a lower floor given lets the regions decide",
             {0.0: (0.530, 0.80, 0.640), -0.5: (0.529, 0.90, 0.610)}, 0.530, 0.600, -0.5, 0.530),
        ]
        for name, tried, before, floor, offset, after in cases:
            with self.subTest(name):
                chosen, best = train.choose_holding_recall(tried, before, floor)
                self.assertEqual(chosen, offset)
                self.assertAlmostEqual(best, after)

    def test_default_floor_is_round_3s_near_recall(self):
        tried = {0.0: (0.530, 0.80, 0.6325), -0.5: (0.529, 0.90, 0.6315)}
        self.assertEqual(train.choose_holding_recall(tried, 0.530), (0.0, 0.530))

    def test_near_figures_read_the_near_group(self):
        # [matches, events, played notes, chord regions, regions named right]
        totals = {("near", "all"): np.array([60.0, 120.0, 80.0, 40.0, 30.0]),
                  ("all", "all"): np.array([10.0, 100.0, 100.0, 10.0, 1.0])}
        f1, regions, recall = train.near_f1_regions_recall(totals)
        self.assertAlmostEqual(recall, 0.75)
        self.assertAlmostEqual(regions, 0.75)
        self.assertAlmostEqual(f1, 2 * 0.5 * 0.75 / 1.25)


class Grids(unittest.TestCase):
    def test_wide_note_grid_reaches_below_the_old_one(self):
        self.assertLess(min(train.WIDE_GRIDS["note"]), min(train.GRIDS["note"]))
        self.assertNotIn(0.0, train.WIDE_GRIDS["note"])
        self.assertEqual(train.WIDE_GRIDS["onset"], train.GRIDS["onset"])

    def test_grids_of_a_step(self):
        # step: (note offsets, onset offsets) as both ranges give them, 0.0 left out.
        cases = {
            0.5: (train.WIDE_GRIDS["note"], train.WIDE_GRIDS["onset"]),
            0.25: ([k / 4 for k in range(-24, 7) if k], [k / 4 for k in range(-8, 25) if k]),
            1.5: ([-6.0, -4.5, -3.0, -1.5, 1.5], None),   # the onset range is not whole steps of 1.5
        }
        for step, (note, onset) in cases.items():
            with self.subTest(step=step):
                if onset is None:
                    with self.assertRaises(ValueError):
                        train.grids_of_step(step)
                    continue
                grids = train.grids_of_step(step)
                self.assertEqual(grids["note"], note)
                self.assertEqual(grids["onset"], onset)
        for step in (0.0, -0.25, 0.3):
            with self.subTest(step=step), self.assertRaises(ValueError):
                train.grids_of_step(step)

    def test_quarter_steps_hold_the_half_steps_and_the_ends(self):
        fine, half = train.grids_of_step(0.25), train.WIDE_GRIDS
        for which in ("note", "onset"):
            with self.subTest(which=which):
                self.assertTrue(set(half[which]) < set(fine[which]))
                self.assertEqual((fine[which][0], fine[which][-1]), train.WIDE_RANGES[which])
                self.assertIn(0.25, fine[which])
                self.assertIn(-0.25, fine[which])
                self.assertNotIn(0.0, fine[which])

    def test_each_measure_searches_its_grid(self):
        # (measure, grid step given, the grids searched or None for a ValueError). The step is for
        # the two holding measures only and keeps their ranges; the others keep their half steps.
        quarters = {"note": [k / 4 for k in range(-24, 7) if k], "onset": [k / 4 for k in range(-8, 25) if k]}
        cases = [
            ("notes", None, train.GRIDS),
            ("near", None, train.GRIDS),
            ("chords", None, train.WIDE_GRIDS),
            ("recall", None, train.WIDE_GRIDS),
            ("chords", 0.25, quarters),
            ("recall", 0.25, quarters),
            ("chords", 0.5, train.WIDE_GRIDS),
            ("notes", 0.25, None),
            ("near", 0.5, None),
            (None, 0.25, None),       # validate.py given a step and no --calibrate
            ("chords", 0.3, None),    # not whole steps of the ranges
        ]
        for measure, step, grids in cases:
            with self.subTest(measure=measure, step=step):
                if grids is None:
                    with self.assertRaises(ValueError):
                        train.calibration_grids(measure, step)
                else:
                    self.assertEqual(train.calibration_grids(measure, step), grids)

    def test_a_step_refused_is_refused_before_any_piece_is_read(self):
        # No network or pieces are given: the check must come first.
        for measure, step in (("notes", 0.25), ("near", 0.25), ("chords", 0.3), ("recall", 0.3)):
            with self.subTest(measure=measure, step=step), self.assertRaises(ValueError):
                train.calibrate(None, [], None, measure, grid_step=step)

    def test_the_log_tells_every_offset_apart(self):
        # (grids, how +0.5 reads): one decimal on half steps, as the earlier logs read; two on
        # quarter steps, where one decimal would show +0.25 and +0.5 ambiguously.
        for grids, half in ((train.GRIDS, "+0.5"), (train.WIDE_GRIDS, "+0.5"), (train.grids_of_step(0.25), "+0.50")):
            fmt = train.offset_format(grids)
            with self.subTest(half=half):
                self.assertEqual(fmt % 0.5, half)
                offsets = {d for g in grids.values() for d in g}
                self.assertEqual(len({fmt % d for d in offsets}), len(offsets))


if __name__ == "__main__":
    unittest.main()
