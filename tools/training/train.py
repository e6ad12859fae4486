#!/usr/bin/python3
"""Trains the four transcription networks on the rendered pieces and writes their weight documents.

  train.py --data DIR --out FOLDER [--steps N] [--threads 3]

The training split's seeds ending in 9 are kept aside for validation: after the steps, the output
biases of the note and onset networks are shifted by the offsets that give the best note F1 on
them under the product's fixed note-event settings (thresholds and post-processing are never
changed; only weights are). Fixed seeds throughout; with the same data, thread count and steps the
documents come out the same.
"""

import argparse
import os
import random
import sys
import time

import numpy as np
import torch
import torch.nn.functional as F

import data
import evaluate
import model
import notes


def log(*args):
    print(*args, file=sys.stderr, flush=True)


class TrainingSet:
    def __init__(self, files):
        self.streams, self.targets = [], []
        self.seconds = 0.0
        pad = np.zeros((model.LOOKAHEAD, 264, 8), np.float16)
        for f in files:
            p = data.Piece(f)
            self.seconds += p.seconds
            self.streams.append(np.concatenate([pad, p.frames.astype(np.float16), pad]))
            self.targets.append(tuple(t.astype(np.float16) for t in p.targets()))
        lengths = np.array([t[1].shape[0] for t in self.targets], np.float64)
        self.weights = lengths / lengths.sum()

    def batch(self, rng, size, window):
        """Crops of window calls; rows of calls 20.. are exact, and belong to frames a .. a+window-21."""
        streams, contour, note, onset = [], [], [], []
        valid = window - model.CONTEXT
        for _ in range(size):
            i = rng.choice(len(self.streams), p=self.weights)
            n = self.targets[i][1].shape[0]
            a = int(rng.integers(0, max(1, n - valid + 1)))
            crop = self.streams[i][a:a + window]
            if crop.shape[0] < window:
                crop = np.concatenate([crop, np.zeros((window - crop.shape[0], 264, 8), np.float16)])
            streams.append(crop)
            for out, t in zip((contour, note, onset), self.targets[i]):
                rows = t[a:a + valid]
                if rows.shape[0] < valid:
                    rows = np.concatenate([rows, np.zeros((valid - rows.shape[0], rows.shape[1]), np.float16)])
                out.append(rows)
        as_tensor = lambda xs: torch.from_numpy(np.stack(xs).astype(np.float32))
        return as_tensor(streams), as_tensor(contour), as_tensor(note), as_tensor(onset)


def loss_of(net, batch, onset_weight):
    stream, contour_t, note_t, onset_t = batch
    contour, note, onset = (r[:, model.CONTEXT:] for r in net.calls(stream, logits=True))
    onset_pos = torch.tensor(onset_weight)
    return (F.binary_cross_entropy_with_logits(contour, contour_t)
            + F.binary_cross_entropy_with_logits(note, note_t)
            + F.binary_cross_entropy_with_logits(onset, onset_t, pos_weight=onset_pos))


def validation_f1(net, pieces):
    totals = np.zeros(3)
    for p in pieces:
        _, note, onset = net.posteriorgrams(torch.from_numpy(p.frames))
        totals += notes.note_f1(notes.convert(note.numpy(), onset.numpy()), p.notes)
    return notes.f1(*totals)[0]


def calibrate(net, pieces):
    """Shifts the note and onset output biases by the offsets of best validation F1: the note
    bias, then the onset bias, then the note bias once more (coordinate search)."""
    biases = {"note": net.nets["note"][1].bias, "onset": net.nets["onset_2"][0].bias}
    grids = {"note": [x / 2 for x in range(-6, 3) if x], "onset": [x / 2 for x in range(-4, 13) if x]}
    best = validation_f1(net, pieces)
    log("validation F1 before calibration: %.3f" % best)
    for which in ("note", "onset", "note"):
        bias = biases[which]
        base = bias.detach().clone()
        chosen = 0.0
        for delta in grids[which]:
            with torch.no_grad():
                bias.copy_(base + delta)
            score = validation_f1(net, pieces)
            log("  %s bias %+.1f: F1 %.3f" % (which, delta, score))
            if score > best + 1e-4:
                best, chosen = score, delta
        with torch.no_grad():
            bias.copy_(base + chosen)
        log("%s bias offset %+.1f" % (which, chosen))
    log("validation F1 after calibration: %.3f" % best)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--data", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--steps", type=int, default=3000)
    parser.add_argument("--batch", type=int, default=8)
    parser.add_argument("--window", type=int, default=220)
    parser.add_argument("--lr", type=float, default=2e-3)
    parser.add_argument("--onset-weight", type=float, default=4.0)
    parser.add_argument("--threads", type=int, default=3)
    parser.add_argument("--seed", type=int, default=38)
    parser.add_argument("--checkpoint", default=None, help="resume from / save to this file")
    parser.add_argument("--start-from", default=None, help="a folder of documents to start from (with --steps 0: calibrate only)")
    args = parser.parse_args()

    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    random.seed(args.seed)
    rng = np.random.default_rng(args.seed)

    start = time.time()
    files = data.split_files(args.data, "train")
    validation = [data.Piece(f) for f in files if data.seed_of(f) % 10 == 9]
    # The training pieces are kept only as half-precision streams: they take a few GB otherwise.
    train_set = TrainingSet(f for f in files if data.seed_of(f) % 10 != 9 and args.steps > 0)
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

    running = None
    for step in range(first, args.steps):
        lr = args.lr * (0.05 + 0.95 * 0.5 * (1 + np.cos(np.pi * step / args.steps)))
        for group in optimiser.param_groups:
            group["lr"] = lr
        loss = loss_of(net, train_set.batch(rng, args.batch, args.window), args.onset_weight)
        optimiser.zero_grad()
        loss.backward()
        optimiser.step()
        running = loss.item() if running is None else 0.98 * running + 0.02 * loss.item()
        if (step + 1) % 100 == 0:
            log("step %d loss %.4f lr %.5f (%.0f s)" % (step + 1, running, lr, time.time() - start))
        if args.checkpoint and (step + 1) % 250 == 0:
            torch.save({"net": net.state_dict(), "optimiser": optimiser.state_dict(), "step": step + 1}, args.checkpoint)

    calibrate(net, validation)
    model.write_documents(net, args.out)
    log("wrote the documents to %s in %.0f s" % (args.out, time.time() - start))


if __name__ == "__main__":
    main()
