#!/usr/bin/python3
"""Trains the four transcription networks on the rendered pieces and writes their weight documents.

  train.py --data DIR --out FOLDER [--steps N | --minutes M] [--start-from FOLDER] [--threads 4]

The pieces of the validation folder (every family; without one, the training split's seeds ending
in 9) are kept aside for validation: after the steps, the output biases of the note and onset networks are
shifted by the offsets that give the best note F1 on them under the product's fixed note-event
settings (thresholds and post-processing are never changed; only weights are). Fixed seeds
throughout; with the same data, thread count and steps the documents come out the same (with
--minutes the number of steps follows the machine's speed, and the log says how many ran).
"""

import argparse
from concurrent.futures import ProcessPoolExecutor
import os
import random
import sys
import time

import numpy as np
import torch
import torch.nn.functional as F

import data
import dataset
import evaluate
import features
import model
import notes


def log(*args):
    print(*args, file=sys.stderr, flush=True)


def _training_piece(path):
    """One piece as training keeps it: the padded half-precision normalised transform (the
    harmonic channels are stacked per batch), its note and onset targets (the contour target
    follows from the note target), its length."""
    p = data.Piece(path)
    pad = np.zeros((model.LOOKAHEAD, 264), np.float16)
    _, note, onset = p.targets()
    return (np.concatenate([pad, p.normalised.astype(np.float16), pad]),
            (note.astype(np.float16), onset.astype(np.float16)), p.seconds, p.family,
            dataset.source_of(p.seed))


def contour_target(note):
    """[..., 88] note target -> [..., 264] contour target: 1 on each note's bin, 0.5 on its two
    neighbours (as data.Piece.targets)."""
    contour = note.new_zeros(tuple(note.shape[:-1]) + (264,))
    contour[..., 0::3] = note
    half = 0.5 * note
    contour[..., 1::3] = half
    contour[..., 2:263:3] = torch.maximum(contour[..., 2:263:3], half[..., 1:])
    return contour


class TrainingSet:
    def __init__(self, files, jobs, family_weights=None, source_weights=None):
        """family_weights: {family: factor} on how often a family's pieces are drawn (1 for the
        rest), source_weights the same by sound source (dataset.source_of; both factors apply);
        pieces are otherwise drawn by their length."""
        self.streams, self.targets = [], []
        self.seconds = 0.0
        files = list(files)
        factors = []
        with ProcessPoolExecutor(max_workers=jobs) as pool:
            for stream, targets, seconds, family, source in pool.map(_training_piece, files):
                self.seconds += seconds
                self.streams.append(stream)
                self.targets.append(targets)
                factors.append((family_weights or {}).get(family, 1.0) * (source_weights or {}).get(source, 1.0))
        lengths = np.array([t[0].shape[0] for t in self.targets], np.float64) * np.array(factors)
        self.weights = lengths / lengths.sum()

    def batch(self, rng, size, window):
        """Crops of window calls; rows of calls 20.. are exact, and belong to frames a .. a+window-21."""
        streams, note, onset = [], [], []
        valid = window - model.CONTEXT
        for _ in range(size):
            i = rng.choice(len(self.streams), p=self.weights)
            n = self.targets[i][0].shape[0]
            a = int(rng.integers(0, max(1, n - valid + 1)))
            crop = self.streams[i][a:a + window]
            if crop.shape[0] < window:
                crop = np.concatenate([crop, np.zeros((window - crop.shape[0], 264), np.float16)])
            streams.append(crop)
            for out, t in zip((note, onset), self.targets[i]):
                rows = t[a:a + valid]
                if rows.shape[0] < valid:
                    rows = np.concatenate([rows, np.zeros((valid - rows.shape[0], rows.shape[1]), np.float16)])
                out.append(rows)
        as_tensor = lambda xs: torch.from_numpy(np.stack(xs).astype(np.float32))
        note, onset = as_tensor(note), as_tensor(onset)
        return features.stack(as_tensor(streams)), contour_target(note), note, onset


# Harmonics a note's partials put energy at, in semitones from it: an octave, a twelfth, two
# octaves above, and the octave below (organ stops and sub-harmonic leakage).
GHOST_SHIFTS = (12, 19, 24, -12)


def ghost_cells(note_t):
    """1 on the cells at a harmonic of a sounding note that are no note themselves."""
    ghosts = torch.zeros_like(note_t)
    for shift in GHOST_SHIFTS:
        if shift > 0:
            ghosts[..., shift:] = torch.maximum(ghosts[..., shift:], note_t[..., :-shift])
        else:
            ghosts[..., :shift] = torch.maximum(ghosts[..., :shift], note_t[..., -shift:])
    return ghosts * (1 - note_t)


def harmonic_notes(note_t):
    """1 on the sounding notes that sit an octave, a twelfth or two octaves above another sounding
    note: a chord's fifth over its root's bass, a doubled octave. The harmonic negatives teach the
    networks to doubt energy there, so these positives are the ones a chord loses first."""
    harmonic = torch.zeros_like(note_t)
    for shift in GHOST_SHIFTS:
        if shift > 0:
            harmonic[..., shift:] = torch.maximum(harmonic[..., shift:], note_t[..., :-shift])
    return harmonic * note_t


def bass_notes(note_t):
    """1 on the lowest sounding note of each frame where two or more notes sound: a chord's bass,
    which names its inversion, and the note a chord most often loses under its own partials."""
    lowest = note_t * (torch.cumsum(note_t, dim=-1) <= 1).float()
    return lowest * (note_t.sum(dim=-1, keepdim=True) >= 2).float()


def _pool_time(x):
    """Maximum over the frame before, the frame and the frame after: [batch, calls, bins]."""
    return F.max_pool1d(x.transpose(1, 2), 3, stride=1, padding=1).transpose(1, 2)


def loss_of(net, batch, args):
    """Cross-entropy on contour, note activity and onsets.

    With args.spread the onset loss asks only that one of the three frames around an onset fire
    (the maximum of their logits is the positive) and leaves the two neighbours out of the
    negatives, so the network can put one sharp peak within a frame of the onset instead of
    sharing it. Negatives at harmonics of sounding notes weigh args.ghost_weight (note and onset);
    note-activity positives weigh args.held_weight, so a decaying note stays above the frame
    threshold to its end, and onset negatives inside a held note weigh args.held_onset_weight (the
    held weight when it is None), so a decaying note stays one note; note and onset positives at
    a harmonic of another sounding note weigh args.harmonic_weight times that, so a played fifth or octave is not taken for a ghost;
    the positives of a chord's lowest note weigh args.bass_weight times that (the two add).
    """
    stream, contour_t, note_t, onset_t = batch
    contour, note, onset = (r[:, model.CONTEXT:] for r in net.calls(stream, logits=True))
    ghosts = ghost_cells(note_t)
    harmonic = 1 + (args.harmonic_weight - 1) * harmonic_notes(note_t) + (args.bass_weight - 1) * bass_notes(note_t)
    note_weight = (1 + (args.ghost_weight - 1) * ghosts + (args.held_weight - 1) * note_t) * harmonic
    loss = (F.binary_cross_entropy_with_logits(contour, contour_t)
            + (F.binary_cross_entropy_with_logits(note, note_t, reduction="none") * note_weight).mean())
    if args.spread:
        near = _pool_time(onset_t)
        positive = F.softplus(-_pool_time(onset)) * onset_t * args.onset_weight * harmonic
        held_onset = getattr(args, "held_onset_weight", None)
        held_onset = args.held_weight if held_onset is None else held_onset
        negative_weight = (1 - near) * (1 + (args.ghost_weight - 1) * ghosts
                                        + (held_onset - 1) * note_t)
        return loss + (positive + F.softplus(onset) * negative_weight).mean()
    onset_pos = torch.tensor(args.onset_weight)
    return loss + F.binary_cross_entropy_with_logits(onset, onset_t, pos_weight=onset_pos)


class ValidationRows:
    """A validation piece's rows that the two calibrated biases leave alone (the onset features and
    the note logits before their bias shift), so each offset tried costs only the onset layer."""

    def __init__(self, net, piece):
        zeros = torch.zeros(model.LOOKAHEAD, 264, 8)
        frames = piece.frames
        x = torch.cat([zeros, torch.from_numpy(frames), zeros])[None].permute(0, 3, 1, 2)
        c1, c2 = net.nets["contour"]
        n1, n2 = net.nets["note"]
        (of,) = net.nets["onset_1"]
        with torch.no_grad():
            # Half precision: a validation piece's onset features take 20 MB so.
            self.features = net._delay(torch.relu(of(x)), 7).half()
            self.note_logit = n2(torch.relu(n1(torch.sigmoid(c2(torch.relu(c1(x)))))))
        self.note_bias = float(n2.bias)
        self.frames = frames.shape[0]
        self.reference = piece.notes
        self.chords = piece.chords
        self.family = piece.family
        self.near = is_near(piece.seed)

    def rows(self, net):
        """note [N, 88], onset [N, 88] under the net's present biases."""
        (on,) = net.nets["onset_2"]
        with torch.no_grad():
            note = torch.sigmoid(self.note_logit + (float(net.nets["note"][1].bias) - self.note_bias))
            onset = torch.sigmoid(on(torch.cat([note, self.features.float()], dim=1)))
        note, onset = net._delay(note, 1)[0, 0], onset[0, 0]
        span = slice(model.CONTEXT, model.CONTEXT + self.frames)
        return note[span].numpy(), onset[span].numpy()


# The validation pieces nearest the held-out source: those of the soundfonts and of the recorded
# sources (Salamander, GrandOrgue, setBfree), not Orvelle's presets nor the synthetic bowed section,
# whose notes the networks transcribe far worse than any soundfont's and which would otherwise pull
# the biases toward themselves.
FAR_SOURCES = ("orvelle", "bowed")


def is_near(seed):
    return dataset.source_of(seed) not in FAR_SOURCES


def _piece_counts(job):
    """[matches, events, played notes, chord regions, regions named right] of one piece."""
    note, onset, reference, chords = job
    events = notes.convert(note, onset)
    matches, detected, played = notes.note_f1(events, reference)
    right = sum(notes.region_chord(events, start, end) == (int(root), notes.QUALITY_NAMES[int(quality)])
                for start, end, root, quality in chords)
    return np.array([matches, detected, played, len(chords), right], np.float64)


def validation_counts(net, cached, pool):
    """{(group, family): counts} over the cached pieces, groups "all" and "near", family "all" too."""
    jobs = [c.rows(net) + (c.reference, c.chords) for c in cached]
    totals = {}
    for c, counts in zip(cached, pool.map(_piece_counts, jobs)):
        for group in ("all", "near") if c.near else ("all",):
            for family in (c.family, "all"):
                totals[(group, family)] = totals.get((group, family), np.zeros(5)) + counts
    return totals


def score_of(totals, measure):
    """The calibration's measure: "notes", note F1 over every validation piece; "near", note F1
    over the near pieces plus the share of their chord regions named right from the notes (the
    chords and the notes together: a bias that adds notes at the cost of chords, or the other
    way, does not win)."""
    if measure == "notes":
        return notes.f1(*totals[("all", "all")][:3])[0]
    near = totals[("near", "all")]
    return notes.f1(*near[:3])[0] + near[4] / max(1.0, near[3])


def validation_f1(net, cached, pool, measure="notes"):
    return score_of(validation_counts(net, cached, pool), measure)


# The offsets each calibration tries. Round 8's lowest note offset (-3.0) scored level with the
# one it chose, so the "chords" measure searches the note bias further down (the other measures
# keep their grids, so the earlier rounds' calibrations run as they ran).
GRIDS = {"note": [x / 2 for x in range(-6, 3) if x], "onset": [x / 2 for x in range(-4, 13) if x]}
WIDE_GRIDS = {"note": [x / 2 for x in range(-12, 4) if x], "onset": GRIDS["onset"]}
# The ranges the wide grids cover (both ends tried), for grids of another step.
WIDE_RANGES = {"note": (-6.0, 1.5), "onset": (-2.0, 6.0)}


def grids_of_step(step):
    """The offsets from each of WIDE_RANGES' lower ends to its upper end in steps of `step`, 0.0
    left out (it is the pass's starting point, tried already). Both ends must be whole steps from
    0.0; a step of 0.5 gives WIDE_GRIDS itself."""
    if not step > 0:
        raise ValueError("the grid's step must be positive: %r" % step)
    grids = {}
    for which, (low, high) in WIDE_RANGES.items():
        ends = [round(end / step) for end in (low, high)]
        if any(abs(k * step - end) > 1e-9 for k, end in zip(ends, (low, high))):
            raise ValueError("%s offsets %+.2f to %+.2f are not whole steps of %g" % (which, low, high, step))
        grids[which] = [k * step for k in range(ends[0], ends[1] + 1) if k]
    return grids


# The measures whose grid may be given another step (both search WIDE_RANGES).
GRID_STEP_MEASURES = ("chords", "recall")


def calibration_grids(measure, grid_step=None):
    """The offsets a calibration by `measure` tries: GRIDS for "notes" and "near", WIDE_GRIDS for
    "chords" and "recall" or, given grid_step, WIDE_RANGES in steps of it (grids_of_step). A step
    given for another measure, or one that does not fit the ranges, is a ValueError."""
    if grid_step is None:
        return WIDE_GRIDS if measure in GRID_STEP_MEASURES else GRIDS
    if measure not in GRID_STEP_MEASURES:
        raise ValueError("a grid step is for the chords and recall measures only")
    return grids_of_step(grid_step)


def offset_format(grids):
    """The log's format for an offset: one decimal when every offset is a whole half step (the
    logs as the half-step calibrations wrote them), two on finer grids."""
    return "%+.1f" if all((2 * d).is_integer() for g in grids.values() for d in g) else "%+.2f"


# How far below the best near note F1 seen the "chords" measure may go for more chord regions.
F1_HELD = 0.005


def near_f1_and_regions(totals):
    """Note F1 over the near pieces and the share of their chord regions named right."""
    return near_f1_regions_recall(totals)[:2]


def choose_holding_f1(tried, best_f1, held=F1_HELD):
    """The offset of the most chord regions named right among those whose note F1 is within
    `held` of the best F1 seen (best_f1 or any tried here); ties go to the higher F1, then to the
    smaller offset. tried: {offset: (note F1, regions right)}, 0.0 among them. Returns the offset
    and the best F1 seen."""
    best_f1 = max([best_f1] + [f1 for f1, _ in tried.values()])
    eligible = [d for d, (f1, _) in tried.items() if f1 >= best_f1 - held - 1e-12]
    chosen = max(eligible, key=lambda d: (tried[d][1], tried[d][0], -abs(d)))
    return chosen, best_f1


# The "recall" measure's floor on near note recall: round 3's (the shipped documents') 0.632.
RECALL_FLOOR = 0.632


def near_f1_regions_recall(totals):
    """Note F1 over the near pieces, the share of their chord regions named right, and their note
    recall."""
    near = totals[("near", "all")]
    f1, _, recall = notes.f1(*near[:3])
    return f1, near[4] / max(1.0, near[3]), recall


def choose_holding_recall(tried, best_f1, floor=RECALL_FLOOR, held=F1_HELD):
    """The offset of the most chord regions named right among those whose note recall is at least
    `floor` and whose note F1 is within `held` of the best F1 seen (best_f1 or any tried here);
    ties go to the higher recall, then the higher F1, then the smaller offset. If no offset within
    the F1 hold reaches the floor, the one of the highest recall among those within the hold (ties
    to the most regions, then the higher F1, then the smaller offset). tried: {offset: (note F1,
    regions right, note recall)}, 0.0 among them. Returns the offset and the best F1 seen."""
    best_f1 = max([best_f1] + [f1 for f1, _, _ in tried.values()])
    held_f1 = [d for d, (f1, _, _) in tried.items() if f1 >= best_f1 - held - 1e-12]
    floored = [d for d in held_f1 if tried[d][2] >= floor - 1e-12]
    if floored:
        chosen = max(floored, key=lambda d: (tried[d][1], tried[d][2], tried[d][0], -abs(d)))
    else:
        chosen = max(held_f1, key=lambda d: (tried[d][2], tried[d][1], tried[d][0], -abs(d)))
    return chosen, best_f1


def calibrate(net, pieces, pool, measure="notes", recall_floor=RECALL_FLOOR, grid_step=None):
    """Shifts the note and onset output biases by the offsets of the best validation measure
    (score_of): the note bias, then the onset bias, then the note bias once more (coordinate
    search). With the "near", "chords" and "recall" measures only the near pieces are read;
    "chords" keeps near note F1 within F1_HELD of the best it has seen and takes, among the offsets
    that do, the one naming the most near chord regions right; "recall" does the same among the
    offsets that also keep near note recall at least recall_floor (choose_holding_recall). Both
    search WIDE_GRIDS or, given grid_step, the same ranges in steps of grid_step; the other
    measures keep their grids (calibration_grids)."""
    grids = calibration_grids(measure, grid_step)
    if measure in ("near", "chords", "recall"):
        pieces = [p for p in pieces if is_near(p.seed)]
    biases = {"note": net.nets["note"][1].bias, "onset": net.nets["onset_2"][0].bias}
    cached = [ValidationRows(net, p) for p in pieces]
    _, note, onset = net.posteriorgrams(torch.from_numpy(pieces[0].frames))
    check_note, check_onset = cached[0].rows(net)
    # The cached onset features are half precision, hence the looser onset tolerance.
    assert np.abs(check_note - note.numpy()).max() < 1e-5 and np.abs(check_onset - onset.numpy()).max() < 5e-3
    if measure == "chords":
        return _calibrate_holding_f1(net, cached, pool, biases, grids)
    if measure == "recall":
        return _calibrate_holding_recall(net, cached, pool, biases, grids, recall_floor)
    best = validation_f1(net, cached, pool, measure)
    log("validation %s measure before calibration: %.3f" % (measure, best))
    for which in ("note", "onset", "note"):
        bias = biases[which]
        base = bias.detach().clone()
        chosen = 0.0
        for delta in grids[which]:
            with torch.no_grad():
                bias.copy_(base + delta)
            score = validation_f1(net, cached, pool, measure)
            log("  %s bias %+.1f: %.3f" % (which, delta, score))
            if score > best + 1e-4:
                best, chosen = score, delta
        with torch.no_grad():
            bias.copy_(base + chosen)
        log("%s bias offset %+.1f" % (which, chosen))
    log("validation %s measure after calibration: %.3f" % (measure, best))
    return cached


def _search_holding(net, cached, pool, biases, grids, start, figures, choose, tried_text, chosen_text):
    """The holding measures' coordinate search: the note bias, the onset bias, then the note bias
    once more, each set to the offset choose(tried, best_f1) picks among its grid's offsets and 0.0
    (tried: {offset: figures}); figures turns validation counts into (near note F1, ...), start
    being those of the biases as they are. Logs each offset tried and each chosen; returns the
    figures reached."""
    best_f1, now = start[0], start
    for which in ("note", "onset", "note"):
        bias = biases[which]
        base = bias.detach().clone()
        tried = {0.0: now}
        for delta in grids[which]:
            with torch.no_grad():
                bias.copy_(base + delta)
            tried[delta] = figures(validation_counts(net, cached, pool))
            log(tried_text(which, delta, tried[delta]))
        chosen, best_f1 = choose(tried, best_f1)
        now = tried[chosen]
        with torch.no_grad():
            bias.copy_(base + chosen)
        log(chosen_text(which, chosen, best_f1, now))
    return now


def _calibrate_holding_f1(net, cached, pool, biases, grids):
    offset = offset_format(grids)
    start = near_f1_and_regions(validation_counts(net, cached, pool))
    log("validation near note F1 %.4f, regions right %.1f %% before calibration" % (start[0], 100 * start[1]))
    now = _search_holding(
        net, cached, pool, biases, grids, start, near_f1_and_regions, choose_holding_f1,
        lambda which, delta, got: ("  %s bias " + offset + ": near note F1 %.4f, regions right %.1f %%")
        % (which, delta, got[0], 100 * got[1]),
        lambda which, chosen, best_f1, now: ("%s bias offset " + offset + " (best near note F1 seen %.4f)")
        % (which, chosen, best_f1))
    log("validation near note F1 %.4f, regions right %.1f %% after calibration" % (now[0], 100 * now[1]))
    return cached


def _calibrate_holding_recall(net, cached, pool, biases, grids, floor):
    offset = offset_format(grids)
    start = near_f1_regions_recall(validation_counts(net, cached, pool))
    log("validation near note F1 %.4f, regions right %.1f %%, recall %.4f before calibration (recall floor %.4f)"
        % (start[0], 100 * start[1], start[2], floor))
    now = _search_holding(
        net, cached, pool, biases, grids, start, near_f1_regions_recall,
        lambda tried, best_f1: choose_holding_recall(tried, best_f1, floor),
        lambda which, delta, got: ("  %s bias " + offset + ": near note F1 %.4f, regions right %.1f %%, recall %.4f")
        % (which, delta, got[0], 100 * got[1], got[2]),
        lambda which, chosen, best_f1, now: ("%s bias offset " + offset + " (best near note F1 seen %.4f; recall %s the floor)")
        % (which, chosen, best_f1, "at or above" if now[2] >= floor - 1e-12 else "below"))
    log("validation near note F1 %.4f, regions right %.1f %%, recall %.4f after calibration"
        % (now[0], 100 * now[1], now[2]))
    return cached


def learning_rate(step, total, peak, warmup=0):
    """The rate of a step: from 0 up to the peak in a straight line over the first `warmup` steps,
    then a cosine from the peak down to 5 % of it over the steps that remain (without a warm-up,
    the cosine over all of them)."""
    if step < warmup:
        return peak * step / warmup
    done = (step - warmup) / (total - warmup) if total > warmup else 1.0
    return peak * (0.05 + 0.95 * 0.5 * (1 + np.cos(np.pi * min(done, 1.0))))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--data", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--steps", type=int, default=3000)
    parser.add_argument("--batch", type=int, default=8)
    parser.add_argument("--window", type=int, default=220)
    parser.add_argument("--lr", type=float, default=2e-3)
    parser.add_argument("--onset-weight", type=float, default=4.0)
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--jobs", type=int, default=4, help="processes for features and validation")
    parser.add_argument("--minutes", type=float, default=None,
                        help="fit the schedule to this training time (--steps is the first estimate)")
    parser.add_argument("--until", default=None, metavar="HH:MM",
                        help="fit the schedule to end at this time of day (UTC, within the next 24 hours) instead of --minutes")
    parser.add_argument("--pieces", type=int, default=None, help="only the first N training files (quick checks)")
    parser.add_argument("--spread", type=int, default=1, help="onset positive: any frame within one of it")
    parser.add_argument("--ghost-weight", type=float, default=3.0)
    parser.add_argument("--held-weight", type=float, default=2.0,
                        help="note-activity positives, and onset negatives inside a held note unless "
                             "--held-onset-weight is given")
    parser.add_argument("--held-onset-weight", type=float, default=None,
                        help="onset negatives inside a held note alone (default: the held weight)")
    parser.add_argument("--harmonic-weight", type=float, default=1.0,
                        help="note and onset positives at a harmonic of another sounding note")
    parser.add_argument("--bass-weight", type=float, default=1.0,
                        help="note and onset positives of the lowest of two or more sounding notes")
    parser.add_argument("--family-weight", action="append", default=[], metavar="FAMILY=FACTOR",
                        help="draw a family's pieces this much more often (repeatable)")
    parser.add_argument("--source-weight", action="append", default=[], metavar="SOURCE=FACTOR",
                        help="draw a sound source's pieces this much more often (dataset.source_of's names; repeatable)")
    parser.add_argument("--calibrate-by", choices=("notes", "near", "chords", "recall"), default="notes",
                        help="notes: note F1 on every validation piece; near: note F1 plus chord regions named right, "
                             "on the validation pieces of the sources nearest the held-out one; chords: on those "
                             "pieces, the most chord regions named right with note F1 within %.3f of its best; "
                             "recall: as chords, with note recall also at least --recall-floor" % F1_HELD)
    parser.add_argument("--recall-floor", type=float, default=RECALL_FLOOR,
                        help="the recall measure's floor on near note recall (default %(default).3f, round 3's)")
    parser.add_argument("--grid-step", type=float, default=None,
                        help="with --calibrate-by chords or recall: the offsets' step over the same ranges (default 0.5)")
    parser.add_argument("--seed", type=int, default=38)
    parser.add_argument("--checkpoint", default=None, help="resume from / save to this file")
    parser.add_argument("--start-from", default=None, help="a folder of documents to start from (with --steps 0: calibrate only)")
    parser.add_argument("--warmup", type=int, default=0, metavar="N",
                        help="raise the learning rate linearly from 0 to --lr over the first N steps, "
                             "then the cosine over the remaining steps")
    parser.add_argument("--keep-every", type=int, default=0, metavar="N",
                        help="also write the documents as they stand every N steps, before any calibration, "
                             "into OUT/step-<step> (calibrate them with validate.py --calibrate)")
    args = parser.parse_args()
    try:   # a step the measure does not take, or that does not fit the ranges, fails before training
        calibration_grids(args.calibrate_by, args.grid_step)
    except ValueError as error:
        parser.error("--grid-step: %s" % error)

    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    random.seed(args.seed)
    rng = np.random.default_rng(args.seed)

    start = time.time()
    files = data.split_files(args.data, "train")[:args.pieces]
    validation_files = data.split_files(args.data, "validation")
    # Without a validation folder the training seeds ending in 9 are kept aside for it.
    aside = (lambda f: False) if validation_files else (lambda f: data.seed_of(f) % 10 == 9)
    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        validation = list(pool.map(data.Piece, [f for f in files if aside(f)] + validation_files))
    # The training pieces are kept only as half-precision transforms: they take GBs otherwise.
    family_weights = {k: float(v) for k, v in (w.split("=") for w in args.family_weight)}
    source_weights = {k: float(v) for k, v in (w.split("=") for w in args.source_weight)}
    train_set = TrainingSet((f for f in files if not aside(f) and args.steps > 0), args.jobs, family_weights,
                            source_weights)
    log("%d training pieces (%.0f s), %d validation pieces; features in %.0f s"
        % (len(train_set.streams), train_set.seconds, len(validation), time.time() - start))

    net = model.TranscriptionSet()
    if args.start_from:
        net = evaluate.load_weights(args.start_from)
    optimiser = torch.optim.Adam(net.parameters(), lr=args.lr)
    first = 0
    if args.checkpoint and os.path.exists(args.checkpoint):
        state = torch.load(args.checkpoint)
        net.load_state_dict(state["net"])
        optimiser.load_state_dict(state["optimiser"])
        first = state["step"]
        rng = np.random.default_rng(args.seed + first)
        log("resumed at step %d" % first)

    if args.until:
        # The budget is what is left of the time until then once the pieces are loaded.
        hours, minutes = (int(x) for x in args.until.split(":"))
        now = time.gmtime()
        left = ((hours * 60 + minutes) * 60 - (now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec)) % 86400
        args.minutes = max(1.0, left / 60.0)
        log("training for %.1f minutes, until %s UTC" % (args.minutes, args.until))
    running = None
    last = time.time()
    total = args.steps
    training_start = time.time()
    step = first
    while step < total:
        lr = learning_rate(step, total, args.lr, args.warmup)
        for group in optimiser.param_groups:
            group["lr"] = lr
        loss = loss_of(net, train_set.batch(rng, args.batch, args.window), args)
        optimiser.zero_grad()
        loss.backward()
        optimiser.step()
        running = loss.item() if running is None else 0.98 * running + 0.02 * loss.item()
        step += 1
        if step % 100 == 0:
            log("step %d of %d loss %.4f lr %.5f (%.0f s, %.2f s a step)"
                % (step, total, running, lr, time.time() - start, (time.time() - last) / 100))
            last = time.time()
            if args.minutes:
                # The schedule's length follows the time budget: the steps left are the minutes
                # left at the rate so far.
                rate = (time.time() - training_start) / (step - first)
                left = args.minutes * 60 - (time.time() - training_start)
                total = max(step + 1, step + int(left / rate))
        if args.checkpoint and step % 250 == 0:
            # Through a temporary file and a rename: a run that resumes from the file (or one
            # stopped while saving) never reads half a checkpoint.
            partial = args.checkpoint + ".partial"
            torch.save({"net": net.state_dict(), "optimiser": optimiser.state_dict(), "step": step}, partial)
            os.replace(partial, args.checkpoint)
        if args.keep_every and step % args.keep_every == 0:
            model.write_documents(net, os.path.join(args.out, "step-%d" % step))
            log("wrote the documents of step %d" % step)
    log("trained %d steps in %.0f s" % (step - first, time.time() - training_start))

    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        calibrate(net, validation, pool, args.calibrate_by, args.recall_floor, args.grid_step)
    model.write_documents(net, args.out)
    log("wrote the documents to %s in %.0f s" % (args.out, time.time() - start))


if __name__ == "__main__":
    main()
