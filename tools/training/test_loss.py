#!/usr/bin/python3
"""The training loss's weights (train.loss_of), above all the held-onset weight.

  /usr/bin/python3 -m unittest test_loss      (from tools/training)
"""

import types
import unittest

import torch
import torch.nn.functional as F

import model
import train

FRAMES = 14


def fixture():
    """One crop of 14 frames: a low note held from frame 2 to 11 (its onset at 2), a fifth over it
    struck at frame 6 (so a bass and a harmonic positive are in it) and a short note at frame 9."""
    note_t = torch.zeros(1, FRAMES, 88)
    onset_t = torch.zeros(1, FRAMES, 88)
    for pitch, first, last in ((28, 2, 11), (35, 6, 11), (60, 9, 10)):
        note_t[0, first:last + 1, pitch] = 1
        onset_t[0, first, pitch] = 1
    return note_t, onset_t


class FixedLogits:
    """A stand-in for the networks: the same logits whatever the stream, as leaves to take the
    loss's gradient by, with the CONTEXT rows that loss_of drops in front."""

    def __init__(self, seed=7):
        g = torch.Generator().manual_seed(seed)
        rows = model.CONTEXT + FRAMES
        self.contour = torch.randn(1, rows, 264, generator=g).requires_grad_()
        self.note = torch.randn(1, rows, 88, generator=g).requires_grad_()
        self.onset = torch.randn(1, rows, 88, generator=g).requires_grad_()

    def calls(self, stream, logits=False):
        assert logits
        return self.contour, self.note, self.onset


def weights(**changes):
    # Round 3's loss weights.
    args = dict(ghost_weight=4.0, held_weight=4.0, harmonic_weight=2.0, bass_weight=3.0,
                onset_weight=4.0, spread=1)
    args.update(changes)
    return types.SimpleNamespace(**args)


def loss_before_the_option(net, batch, args):
    # loss_of as every round before the held-onset weight trained with it, written out.
    stream, contour_t, note_t, onset_t = batch
    contour, note, onset = (r[:, model.CONTEXT:] for r in net.calls(stream, logits=True))
    ghosts = train.ghost_cells(note_t)
    harmonic = (1 + (args.harmonic_weight - 1) * train.harmonic_notes(note_t)
                + (args.bass_weight - 1) * train.bass_notes(note_t))
    note_weight = (1 + (args.ghost_weight - 1) * ghosts + (args.held_weight - 1) * note_t) * harmonic
    loss = (F.binary_cross_entropy_with_logits(contour, contour_t)
            + (F.binary_cross_entropy_with_logits(note, note_t, reduction="none") * note_weight).mean())
    if args.spread:
        near = train._pool_time(onset_t)
        positive = F.softplus(-train._pool_time(onset)) * onset_t * args.onset_weight * harmonic
        negative_weight = (1 - near) * (1 + (args.ghost_weight - 1) * ghosts + (args.held_weight - 1) * note_t)
        return loss + (positive + F.softplus(onset) * negative_weight).mean()
    return loss + F.binary_cross_entropy_with_logits(onset, onset_t, pos_weight=torch.tensor(args.onset_weight))


def batch():
    note_t, onset_t = fixture()
    return None, train.contour_target(note_t), note_t, onset_t


def gradients(args, seed=7):
    net = FixedLogits(seed)
    train.loss_of(net, batch(), args).backward()
    return net.contour.grad, net.note.grad, net.onset.grad


class HeldOnsetWeight(unittest.TestCase):
    def test_without_it_the_loss_is_the_one_before_to_the_bit(self):
        # Every committed round's command leaves the option out (or, read back, None); giving the
        # held weight itself must train the same too.
        cases = [weights(), weights(held_weight=2.0, ghost_weight=3.0, harmonic_weight=1.0, bass_weight=1.0),
                 weights(ghost_weight=2.0), weights(spread=0), weights(held_weight=1.0)]
        for base in cases:
            for given in ("absent", None, base.held_weight):
                with self.subTest(args=vars(base), given=given):
                    args = base if given == "absent" else types.SimpleNamespace(**vars(base), held_onset_weight=given)
                    for seed in (7, 8):
                        expected = loss_before_the_option(FixedLogits(seed), batch(), base).item()
                        self.assertEqual(train.loss_of(FixedLogits(seed), batch(), args).item(), expected)

    def test_it_weighs_only_the_onset_negatives_inside_held_notes(self):
        note_t, onset_t = fixture()
        near = train._pool_time(onset_t)[0]
        held_negatives = (note_t[0] == 1) & (near == 0)
        rest = ~held_negatives
        # The fixture has them, and has the other kinds of onset cells beside them.
        self.assertGreater(int(held_negatives.sum()), 10)
        self.assertGreater(int((onset_t[0] == 1).sum()), 2)
        self.assertGreater(int((train.ghost_cells(note_t)[0] == 1).sum()), 10)
        contour_before, note_before, onset_before = gradients(weights())
        held = weights().held_weight
        for lighter in (1.0, 1.5, 2.0, 6.0):
            with self.subTest(held_onset_weight=lighter):
                contour, note, onset = gradients(weights(held_onset_weight=lighter))
                # The contour and the note output (its positives keep the held weight) are untouched.
                self.assertTrue(torch.equal(contour, contour_before))
                self.assertTrue(torch.equal(note, note_before))
                onset, onset_before_rows = onset[0, model.CONTEXT:], onset_before[0, model.CONTEXT:]
                self.assertTrue(torch.equal(onset[rest], onset_before_rows[rest]),
                                "onset positives, their neighbours, ghosts and plain negatives keep their weight")
                # Inside a held note each negative cell weighs the held-onset weight instead of the held one.
                torch.testing.assert_close(onset[held_negatives], onset_before_rows[held_negatives] * (lighter / held),
                                           rtol=1e-5, atol=0)
                self.assertTrue(torch.all(onset[held_negatives] > 0), "a negative's gradient pushes its logit down")

    def test_at_one_a_held_negative_weighs_what_a_plain_one_does(self):
        # With the same logit in a held note and in an empty cell, the two gradients agree.
        net = FixedLogits()
        with torch.no_grad():
            net.onset.fill_(0.3)
        train.loss_of(net, batch(), weights(held_onset_weight=1.0)).backward()
        grad = net.onset.grad[0, model.CONTEXT:]
        held_cell, empty_cell = grad[4, 28], grad[4, 70]
        self.assertEqual(float(held_cell), float(empty_cell))


if __name__ == "__main__":
    unittest.main()
