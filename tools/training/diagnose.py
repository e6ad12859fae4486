#!/usr/bin/python3
"""Where a family's transcription loses its notes and chords, on the validation pieces.

  diagnose.py --data DIR --weights FOLDER --family strings [--split validation] [--threads 3]

Runs the networks and the product's note-event step as evaluate.py does, then sorts every played
note by what became of it (first rule that holds):
- found: an event at its pitch with its onset within 50 ms;
- late: an event at its pitch overlapping it, but first sounding 50 ms or more after its onset;
- merged: the event at its pitch began with the note before at that pitch (ending less than
  0.3 s before this one starts): the new bow stroke was not heard as an onset;
- early: the event began 50 ms or more before its onset otherwise;
- missing: no event at its pitch overlapping it by more than 50 ms.
Of the notes at their pitch it counts those split in their sustain (more than one event at the
pitch starting inside the note, away from another played note's onset at that pitch), and of the
events no played note explains those a semitone or two from a sounding note (vibrato, a bend into
the neighbour), an octave, a twelfth or two octaves above or an octave below one (ghosts), and the
rest. Chord regions: how many are named right from the audio, and of the wrong ones how many lack
the region's bass (its lowest played pitch class has no event sounding in the region), how many
lack its third, how many carry a pitch class not played.
It reads only the split it is given: never run it on the held-out split before a round's weights
are fixed.
"""

import argparse
from collections import Counter

import numpy as np
import torch

import data
import evaluate
import notes

TOLERANCE = 0.05
FRAME = notes.FRAME_SECONDS


def classify(events, played):
    """Counts of what became of the played notes ([pitch, start s, end s, velocity]) and of the
    events ((start frame, end frame, pitch))."""
    counts = Counter()
    delays = []
    by_pitch = {}
    for s, e, pitch in events:
        by_pitch.setdefault(pitch, []).append((s * FRAME, e * FRAME))
    onsets_at = {}
    for pitch, start, end, _ in played:
        onsets_at.setdefault(int(pitch), []).append(float(start))
    explained = set()
    for pitch, start, end, _ in played:
        pitch, start, end = int(pitch), float(start), float(end)
        mine = [(s, e) for s, e in by_pitch.get(pitch, []) if min(e, end) - max(s, start) > TOLERANCE
                or abs(s - start) <= TOLERANCE]
        for s, e in mine:
            explained.add((pitch, s))
        first = min((s for s, _ in mine), key=lambda s: abs(s - start), default=None)
        if first is None:
            counts["missing"] += 1
        elif abs(first - start) <= TOLERANCE:
            counts["found"] += 1
        elif first > start:
            counts["late"] += 1
            delays.append(first - start)
        elif any(o < start and start - e0 < 0.3 for p0, o, e0, _ in played if int(p0) == pitch and first < e0):
            counts["merged into the note before at its pitch"] += 1
        else:
            counts["early"] += 1
        inside = [s for s, _ in mine if start + TOLERANCE < s < end - TOLERANCE
                  and all(abs(s - o) > TOLERANCE for o in onsets_at[pitch])]
        if inside:
            counts["split"] += 1
        if first is None and pitch == min(int(p) for p, s0, e0, _ in played if s0 < end and e0 > start):
            counts["missing, the lowest sounding"] += 1
    for s, e, pitch in events:
        if (pitch, s * FRAME) in explained:
            continue
        t0, t1 = s * FRAME, e * FRAME
        sounding = {int(p) for p, a, b, _ in played if a < t1 and b > t0}
        offsets = {pitch - p for p in sounding}
        if offsets & {1, -1, 2, -2}:
            counts["extra: a semitone or two off"] += 1
        elif offsets & {12, 19, 24, -12}:
            counts["extra: octave or twelfth ghost"] += 1
        else:
            counts["extra: other"] += 1
    return counts, delays


def region_faults(events, played, chords):
    counts = Counter()
    for start, end, root, quality in chords:
        truth = (int(root), notes.QUALITY_NAMES[int(quality)])
        counts["regions"] += 1
        named = notes.region_chord(events, start, end)
        if named == truth:
            counts["right"] += 1
            continue
        inside = [(int(p), a, b) for p, a, b, _ in played if min(b, end) - max(a, start) > TOLERANCE]
        if not inside:
            continue
        heard = {p % 12 for s, e, p in events if min(e * FRAME, end) - max(s * FRAME, start) > TOLERANCE}
        bass = min(p for p, _, _ in inside) % 12
        third = (int(root) + (3 if truth[1] in ("min", "dim") else 4)) % 12
        if named is None:
            counts["wrong: nothing heard"] += 1
        if bass not in heard:
            counts["wrong: bass not heard"] += 1
        if third not in heard:
            counts["wrong: third not heard"] += 1
        if heard - {p % 12 for p, _, _ in inside}:
            counts["wrong: a pitch class not played"] += 1
    return counts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--data", required=True)
    parser.add_argument("--weights", required=True)
    parser.add_argument("--family", required=True)
    parser.add_argument("--split", default="validation")
    parser.add_argument("--threads", type=int, default=3)
    parser.add_argument("--below", type=int, default=None, help="only the pieces of seeds below this one")
    args = parser.parse_args()
    if args.split == "test":
        raise SystemExit("diagnose.py reads the training sources' splits only, not the held-out one")
    torch.set_num_threads(args.threads)
    net = evaluate.load_weights(args.weights)
    total, regions, delays = Counter(), Counter(), []
    by_source = {}
    for path in data.split_files(args.data, args.split):
        if args.below is not None and data.seed_of(path) >= args.below:
            continue
        p = data.Piece(path)
        if p.family != args.family:
            continue
        _, note, onset = net.posteriorgrams(torch.from_numpy(p.frames))
        events = notes.convert(note.numpy(), onset.numpy())
        counts, late = classify(events, p.notes)
        matches, detected, played = notes.note_f1(events, p.notes)
        counts["events"] += len(events)
        counts["played"] += len(p.notes)
        total += counts
        delays += late
        regions += region_faults(events, p.notes, p.chords)
        s = by_source.setdefault(p.soundfont, np.zeros(3))
        s += (matches, detected, played)
        print("%6d %-20s F1 %.3f  %s" % (p.seed, p.soundfont, notes.f1(matches, detected, played)[0],
                                          ", ".join("%s %d" % kv for kv in sorted(counts.items()))), flush=True)
    print("\n%s, %s split: %d notes played, %d events" % (args.family, args.split, total["played"], total["events"]))
    for key in ("found", "late", "early", "merged into the note before at its pitch", "missing", "missing, the lowest sounding", "split"):
        print("  %-32s %5d  %5.1f %%" % (key, total[key], 100.0 * total[key] / max(1, total["played"])))
    if delays:
        print("  late onsets: median %.0f ms, 90th percentile %.0f ms"
              % (1000 * np.median(delays), 1000 * np.percentile(delays, 90)))
    for key in sorted(k for k in total if k.startswith("extra")):
        print("  %-32s %5d  %5.1f %% of events" % (key, total[key], 100.0 * total[key] / max(1, total["events"])))
    print("chord regions: %d, named right %d" % (regions["regions"], regions["right"]))
    for key in sorted(k for k in regions if k.startswith("wrong")):
        print("  %-36s %4d" % (key, regions[key]))
    for source, (m, d, r) in sorted(by_source.items()):
        print("source %-20s F1 %.3f precision %.3f recall %.3f notes %d" % ((source,) + notes.f1(m, d, r) + (r,)))


if __name__ == "__main__":
    main()
