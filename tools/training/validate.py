#!/usr/bin/python3
"""Weight documents on the validation pieces: note F1 and chord regions per family, over every
piece and over the pieces of the sources nearest the held-out one (train.is_near).

  validate.py --data DIR --weights FOLDER [--biases-from FOLDER]
              [--calibrate notes|near|chords|recall [--recall-floor R] [--grid-step S] --out FOLDER]

--biases-from puts another round's note and onset output biases into the documents (the rest of
the weights stay); --calibrate chooses the two biases as train.py does after training (by the
measure given; "recall" keeps near note recall at least --recall-floor, round 3's 0.632 unless
given; with "chords" or "recall", --grid-step gives finer offsets over the same ranges) and --out
writes the documents so calibrated. It reads the validation split only.
"""

import argparse
from concurrent.futures import ProcessPoolExecutor

import torch

import data
import evaluate
import model
import notes
import train

FAMILIES = ["piano", "epiano", "guitar", "strings", "organ", "pad", "all"]


def output_biases(net):
    return net.nets["note"][1].bias, net.nets["onset_2"][0].bias


def report(totals):
    lines = ["%-8s | %-36s | %-36s" % ("family", "all: F1 prec recall notes  regions right",
                                       "near: F1 prec recall notes  regions right")]
    for family in FAMILIES:
        cells = []
        for group in ("all", "near"):
            t = totals.get((group, family))
            if t is None:
                cells.append("%-36s" % "-")
                continue
            f, p, r = notes.f1(*t[:3])
            cells.append("%.3f %.3f %.3f %5d %4d %5.1f %%" % (f, p, r, t[2], t[3], 100 * t[4] / max(1, t[3])))
        lines.append("%-8s | %s | %s" % (family, cells[0], cells[1]))
    lines.append("measures: notes %.3f, near %.3f" % (train.score_of(totals, "notes"), train.score_of(totals, "near")))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--data", required=True)
    parser.add_argument("--weights", required=True)
    parser.add_argument("--biases-from", default=None)
    parser.add_argument("--calibrate", choices=("notes", "near", "chords", "recall"), default=None)
    parser.add_argument("--recall-floor", type=float, default=train.RECALL_FLOOR,
                        help="with --calibrate recall: the floor on near note recall (default %(default).3f)")
    parser.add_argument("--grid-step", type=float, default=None,
                        help="with --calibrate chords or recall: the offsets' step over the same ranges (default 0.5)")
    parser.add_argument("--out", default=None, help="with --calibrate: write the calibrated documents here")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--threads", type=int, default=3)
    args = parser.parse_args()
    if args.out and not args.calibrate:
        parser.error("--out needs --calibrate")
    if args.grid_step is not None:   # checked before any piece is read
        try:
            train.calibration_grids(args.calibrate, args.grid_step)
        except ValueError as error:
            parser.error("--grid-step: %s" % error)
    torch.set_num_threads(args.threads)

    net = evaluate.load_weights(args.weights)
    if args.biases_from:
        with torch.no_grad():
            for mine, theirs in zip(output_biases(net), output_biases(evaluate.load_weights(args.biases_from))):
                mine.copy_(theirs)
    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        pieces = list(pool.map(data.Piece, data.split_files(args.data, "validation")))
        if args.calibrate:
            train.calibrate(net, pieces, pool, args.calibrate, args.recall_floor, args.grid_step)
        cached = [train.ValidationRows(net, p) for p in pieces]
        totals = train.validation_counts(net, cached, pool)
    note_bias, onset_bias = (float(b) for b in output_biases(net))
    print("%s%s: %d validation pieces (%d near); note bias %.4f, onset bias %.4f"
          % (args.weights, " with the biases of " + args.biases_from if args.biases_from else "",
             len(pieces), sum(train.is_near(p.seed) for p in pieces), note_bias, onset_bias))
    print(report(totals))
    if args.out:
        model.write_documents(net, args.out)


if __name__ == "__main__":
    main()
