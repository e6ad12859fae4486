#!/usr/bin/python3
"""The learning rate's schedule (train.learning_rate).

  /usr/bin/python3 -m unittest test_schedule      (from tools/training)
"""

import unittest

import numpy as np

import train


def cosine(step, total, peak):
    # The schedule every round before the warm-up ran, written out as it stood in the training loop.
    return peak * (0.05 + 0.95 * 0.5 * (1 + np.cos(np.pi * min(step / total, 1.0))))


class LearningRate(unittest.TestCase):
    def test_without_warmup_it_is_the_cosine_to_the_bit(self):
        for total in (1, 7, 1500, 6054):
            for step in list(range(0, min(total, 300) + 1)) + [total // 2, total - 1, total, total + 5]:
                with self.subTest(total=total, step=step):
                    self.assertEqual(train.learning_rate(step, total, 5e-5), cosine(step, total, 5e-5))
                    self.assertEqual(train.learning_rate(step, total, 5e-5, 0), cosine(step, total, 5e-5))

    def test_warmup_rises_in_a_straight_line_from_zero(self):
        # (steps of warm-up, step, share of the peak)
        cases = [(250, 0, 0.0), (250, 1, 1 / 250), (250, 125, 0.5), (250, 249, 249 / 250),
                 (300, 150, 0.5), (4, 3, 0.75)]
        for warmup, step, share in cases:
            with self.subTest(warmup=warmup, step=step):
                self.assertAlmostEqual(train.learning_rate(step, 1500, 5e-5, warmup), 5e-5 * share, places=15)
        rates = [train.learning_rate(s, 1500, 5e-5, 250) for s in range(251)]
        self.assertTrue(all(a < b for a, b in zip(rates, rates[1:])), "the warm-up must rise at every step")

    def test_after_warmup_the_cosine_runs_over_the_steps_left(self):
        total, warmup, peak = 1500, 250, 5e-5
        self.assertEqual(train.learning_rate(warmup, total, peak, warmup), peak)
        for step in (251, 500, 875, 1000, 1499, 1500, 1600):
            with self.subTest(step=step):
                self.assertAlmostEqual(train.learning_rate(step, total, peak, warmup),
                                       cosine(step - warmup, total - warmup, peak), places=15)
        rates = [train.learning_rate(s, total, peak, warmup) for s in range(warmup, total + 1)]
        self.assertTrue(all(a >= b for a, b in zip(rates, rates[1:])), "past the warm-up the rate only falls")
        self.assertAlmostEqual(rates[-1], 0.05 * peak, places=15)
        self.assertLessEqual(max(train.learning_rate(s, total, peak, warmup) for s in range(total + 1)), peak)

    def test_a_schedule_no_longer_than_its_warmup_stays_in_it(self):
        # --minutes can shorten the schedule below the warm-up: the rate then never passes the line.
        self.assertAlmostEqual(train.learning_rate(99, 100, 5e-5, 250), 5e-5 * 99 / 250, places=15)


if __name__ == "__main__":
    unittest.main()
