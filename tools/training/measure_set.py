#!/usr/bin/python3
"""Writes the pieces the chord measure runs on: chord progressions as MIDI files and their renders.

  measure_set.py --out DIR [--source csound] [--pieces 6] [--jobs 3]

Each piece (one seed each) is a progression in a major or minor key: five to seven chords, one or
two bars each, triads in any inversion, sevenths (major, dominant, minor, half-diminished) and
suspended chords, held as blocks, starting and ending on the tonic. Families: piano, electric
piano, nylon guitar, strings, organ and pad, `--pieces` pieces each. Every piece is written as
DIR/<name>.mid (what the MIDI run reads), DIR/<name>.wav (its render by the source as a producer
would have it: stereo, 44,100 Hz, the source's reverb on or off, the instrument placed in the
stereo field; no EQ or noise) and DIR/<name>.json (the chords played and the key). The tempo is
in the name, as the audio run reads it. Seeds start at 200000, apart from every training,
validation and test seed of dataset.py.
"""

import argparse
import json
import os
import random
import tempfile
import wave
from concurrent.futures import ProcessPoolExecutor

import mido
import numpy as np

import dataset

SEED_BASE = 200000
SAMPLE_RATE = 44100
FAMILIES = [("piano", 0), ("epiano", 4), ("guitar", 24), ("strings", 48), ("organ", 16), ("pad", 88)]

MAJOR_DEGREES = [(0, "maj"), (2, "min"), (4, "min"), (5, "maj"), (7, "maj"), (9, "min"), (11, "dim")]
MINOR_DEGREES = [(0, "min"), (3, "maj"), (5, "min"), (7, "maj"), (8, "maj"), (10, "maj"), (7, "min")]
# The chords a degree of that quality may be played as (semitones above the root).
SHAPES = {
    "maj": [[0, 4, 7]] * 4 + [[0, 4, 7, 11], [0, 4, 7, 10], [0, 5, 7], [0, 2, 7]],
    "min": [[0, 3, 7]] * 4 + [[0, 3, 7, 10], [0, 5, 7]],
    "dim": [[0, 3, 6], [0, 3, 6, 10]],
}


def make_piece(seed):
    rng = random.Random(seed)
    family, program = FAMILIES[seed % len(FAMILIES)]
    bpm = rng.choice([80, 90, 100, 110, 120, 130])
    tonic = rng.randint(0, 11)
    minor = rng.random() < 0.5
    degrees = MINOR_DEGREES if minor else MAJOR_DEGREES
    count = rng.randint(5, 7)
    steps = [degrees[0]] + [rng.choice(degrees[1:]) for _ in range(count - 2)] + [degrees[0]]
    bars = rng.choice([1, 1, 2])
    chords = []
    for step, quality in steps:
        root = (tonic + step) % 12
        shape = rng.choice(SHAPES[quality])
        inversion = rng.randint(0, len(shape) - 1) if rng.random() < 0.5 else 0
        tones = sorted(48 + root + s for s in shape)
        for _ in range(inversion):
            tones = tones[1:] + [tones[0] + 12]
        chords.append({"root": root, "intervals": shape, "notes": tones, "bars": bars})
    return family, program, bpm, {"tonic": tonic, "mode": 1 if minor else 0}, chords


def write_midi(path, program, bpm, chords, rng):
    tpb = 480
    track = mido.MidiTrack()
    track.append(mido.MetaMessage("set_tempo", tempo=int(round(60e6 / bpm)), time=0))
    track.append(mido.Message("program_change", program=program, time=0))
    track.append(mido.Message("control_change", control=10, value=rng.choice([64, rng.randint(32, 96)]), time=0))
    now = 0
    tick = 0
    for chord in chords:
        length = chord["bars"] * 4 * tpb
        velocity = rng.randint(70, 100)
        for p in chord["notes"]:
            track.append(mido.Message("note_on", note=p, velocity=velocity, time=tick - now))
            now = tick
        end = tick + length - 30
        for p in chord["notes"]:
            track.append(mido.Message("note_off", note=p, velocity=0, time=end - now))
            now = end
        tick += length
    midi = mido.MidiFile(ticks_per_beat=tpb)
    midi.tracks.append(track)
    midi.save(path)
    return tick * 60.0 / bpm / tpb


def build(seed, folder, source):
    family, program, bpm, key, chords = make_piece(seed)
    name = "m%d_%s_%d" % (seed - SEED_BASE, family, bpm)
    base = os.path.join(folder, name)
    if os.path.exists(base + ".json"):
        return base
    rng = random.Random(seed * 31 + 7)
    seconds = write_midi(base + ".mid", program, bpm, chords, rng)
    with tempfile.TemporaryDirectory() as tmp:
        audio = dataset.render_stereo(base + ".mid", os.path.join(tmp, "p.wav"), source, rng, SAMPLE_RATE)
    audio = audio[:int((seconds + 1.5) * SAMPLE_RATE)]
    with wave.open(base + ".wav.partial", "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(SAMPLE_RATE)
        w.writeframes(np.ascontiguousarray(audio).tobytes())
    os.replace(base + ".wav.partial", base + ".wav")
    with open(base + ".json.partial", "w") as f:
        json.dump({"family": family, "program": program, "bpm": bpm, "source": source, "key": key,
                   "chords": chords}, f)
    os.replace(base + ".json.partial", base + ".json")
    return base


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--source", default=dataset.HELD_OUT_SOURCE, choices=sorted(dataset.SOURCES))
    parser.add_argument("--pieces", type=int, default=6, help="pieces per family")
    parser.add_argument("--jobs", type=int, default=3)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    seeds = [SEED_BASE + i for i in range(args.pieces * len(FAMILIES))]
    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for base in pool.map(build, seeds, [args.out] * len(seeds), [args.source] * len(seeds)):
            print(base)


if __name__ == "__main__":
    main()
