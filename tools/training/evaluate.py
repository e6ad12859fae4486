#!/usr/bin/python3
"""Measures weight documents on the held-out renders.

  evaluate.py --data DIR --weights FOLDER [--split test]

Runs the networks exactly as the product streams them, the product's note-event step with the
audio run's settings, and reports:
- note F1 (onset within 50 ms, exact pitch) per instrument family and per soundfont;
- chord-symbol accuracy (root and quality) over the progression regions: each region's chord is
  named from the transcribed notes sounding in it by triad templates (notes.region_chord);
  the same regions named from the MIDI's own notes give the ceiling of that naming.
"""

import argparse
import json
import os
from collections import defaultdict

import numpy as np
import torch

import data
import model
import notes


def load_weights(folder):
    net = model.TranscriptionSet()
    documents = {}
    for name, file_name in model.DOCUMENT_FILES.items():
        with open(os.path.join(folder, file_name), encoding="utf-8") as f:
            documents[name] = json.load(f)
    net.load_documents(documents)
    return net


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--data", required=True)
    parser.add_argument("--weights", required=True)
    parser.add_argument("--split", default="test")
    parser.add_argument("--threads", type=int, default=3)
    args = parser.parse_args()
    torch.set_num_threads(args.threads)

    net = load_weights(args.weights)
    by_family = defaultdict(lambda: np.zeros(3))
    by_font = defaultdict(lambda: np.zeros(3))
    chords = defaultdict(lambda: np.zeros(3))   # family -> [regions, right from audio, right from MIDI]
    seconds = 0.0
    for path in data.split_files(args.data, args.split):
        p = data.Piece(path)
        seconds += p.seconds
        _, note, onset = net.posteriorgrams(torch.from_numpy(p.frames))
        events = notes.convert(note.numpy(), onset.numpy())
        counts = np.array(notes.note_f1(events, p.notes))
        by_family[p.family] += counts
        by_font[p.soundfont] += counts
        midi_events = [(data.time_to_frame(s), data.time_to_frame(e), int(pitch)) for pitch, s, e, _ in p.notes]
        for start, end, root, quality in p.chords:
            truth = (int(root), notes.QUALITY_NAMES[int(quality)])
            chords[p.family] += [1, notes.region_chord(events, start, end) == truth,
                                 notes.region_chord(midi_events, start, end) == truth]

    print("held-out split '%s': %.0f s of audio" % (args.split, seconds))
    print("%-10s %6s %6s %6s %7s %7s" % ("family", "F1", "prec", "recall", "notes", "found"))
    total = np.zeros(3)
    for family in sorted(by_family):
        m, d, r = by_family[family]
        total += by_family[family]
        print("%-10s %6.3f %6.3f %6.3f %7d %7d" % ((family,) + notes.f1(m, d, r) + (r, d)))
    print("%-10s %6.3f %6.3f %6.3f %7d %7d" % (("all",) + notes.f1(*total) + (total[2], total[1])))
    for font in sorted(by_font):
        m, d, r = by_font[font]
        print("soundfont %-10s F1 %.3f" % (font, notes.f1(m, d, r)[0]))
    print("chord regions (block triads): family, regions, accuracy from audio, accuracy naming the MIDI notes")
    all_chords = np.zeros(3)
    for family in sorted(chords):
        n, right, ceiling = chords[family]
        all_chords += chords[family]
        print("%-10s %4d %6.1f %% %6.1f %%" % (family, n, 100 * right / n, 100 * ceiling / n))
    n, right, ceiling = all_chords
    if n:
        print("%-10s %4d %6.1f %% %6.1f %%" % ("all", n, 100 * right / n, 100 * ceiling / n))


if __name__ == "__main__":
    main()
