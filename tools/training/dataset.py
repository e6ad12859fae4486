#!/usr/bin/python3
"""Generates the transcription training data: MIDI pieces, their renders and their labels.

Every piece is drawn from its own seed: an instrument family and program, a soundfont, a tempo
and a run of segments (single notes, intervals, block chords of every type of the theory
library's table in every inversion, arpeggios, melodies over held chords, chord progressions in
a key, a few drum hits as distractors). The piece is written as a MIDI file, rendered with
fluidsynth at 22,050 Hz and mixed to mono. The labels are the MIDI's own notes (drums excluded)
and, for progressions, the chord of each region.

Seeds below 50000 are the training split, seeds from 50000 the validation pieces (every family;
training calibrates its output biases on them), seeds from 100000 up the held-out split: no two
share a piece.

Usage:
  dataset.py --out DIR [--train N] [--validation N] [--test N] [--seconds S] [--jobs J]

Writes DIR/<split>/<seed>.npz with "audio" (int16, mono, 22,050 Hz), "notes" ([pitch, start s,
end s, velocity]), "chords" ([start s, end s, root pitch class, quality index]), "family",
"program", "soundfont"; MIDI and WAV files are deleted after the render.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile
import wave
from concurrent.futures import ProcessPoolExecutor

import mido
import numpy as np

import chordtable

SAMPLE_RATE = 22050
VALIDATION_SEED_BASE = 50000
TEST_SEED_BASE = 100000

SOUNDFONTS = {
    "timgm6mb": "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "musescore": "/usr/share/sounds/sf3/MuseScore_General.sf3",
}

# General MIDI programs (0-based) of each family, and the pitch range the family plays in.
FAMILIES = {
    "piano": ([0, 1, 3], (28, 100)),
    "epiano": ([4, 5], (33, 96)),
    "organ": ([16, 17, 18, 19], (36, 96)),
    "guitar": ([24, 25, 26, 27], (40, 88)),
    "strings": ([48, 49, 41, 42], (36, 96)),
    "pad": ([88, 89, 90, 91, 94, 95], (36, 90)),
}
FAMILY_NAMES = list(FAMILIES)
QUALITIES = ["maj", "min", "dim", "aug", "sus", "5"]
CHORD_TYPES = chordtable.chord_types()
TRIAD_TYPES = {"maj": [0, 4, 7], "min": [0, 3, 7], "dim": [0, 3, 6]}
DRUM_NOTES = [36, 38, 42, 46, 49, 51]


class Piece:
    def __init__(self, rng, family, low, high, bpm):
        self.rng = rng
        self.low, self.high = low, high
        self.beat = 60.0 / bpm
        self.notes = []        # (pitch, start s, end s, velocity, channel)
        self.chords = []       # (start s, end s, root pc, quality index)
        self.time = 0.5

    def note(self, pitch, start, length, velocity, channel=0):
        if self.low <= pitch <= self.high or channel == 9:
            self.notes.append((pitch, start, start + length, velocity, channel))

    def velocity(self):
        return self.rng.randint(40, 120)

    def voicing(self, root, semitones, inversion):
        tones = sorted(root + s for s in semitones)
        for _ in range(inversion % len(tones)):
            tones = tones[1:] + [tones[0] + 12]
        while tones[-1] > self.high:
            tones = [t - 12 for t in tones]
        while tones[0] < self.low:
            tones = [t + 12 for t in tones]
        return [t for t in tones if self.low <= t <= self.high]

    def random_chord(self, register=(40, 72)):
        _, semitones = self.rng.choice(CHORD_TYPES)
        root = self.rng.randint(*register)
        return self.voicing(root, semitones, self.rng.randint(0, len(semitones) - 1))

    # Segments: each appends notes from self.time on and moves self.time past them.
    def singles(self):
        for _ in range(self.rng.randint(3, 8)):
            length = self.beat * self.rng.choice([0.5, 1, 1, 2, 3])
            self.note(self.rng.randint(self.low, self.high), self.time, length * self.rng.uniform(0.6, 1.0), self.velocity())
            self.time += length

    def intervals(self):
        for _ in range(self.rng.randint(2, 5)):
            low = self.rng.randint(self.low, self.high - 12)
            length = self.beat * self.rng.choice([1, 2])
            v = self.velocity()
            for p in (low, low + self.rng.randint(1, 12)):
                self.note(p, self.time, length * 0.9, v)
            self.time += length

    def block_chords(self):
        for _ in range(self.rng.randint(2, 5)):
            length = self.beat * self.rng.choice([1, 2, 2, 4])
            v = self.velocity()
            legato = self.rng.uniform(0.7, 1.05)          # above 1: the next chord overlaps
            for p in self.random_chord():
                self.note(p, self.time + self.rng.uniform(0, 0.015), length * legato, v + self.rng.randint(-8, 8))
            self.time += length

    def arpeggio(self):
        tones = self.random_chord()
        step = self.beat * self.rng.choice([0.25, 0.5, 0.5, 1])
        hold = self.rng.random() < 0.5
        pattern = tones + tones[-2:0:-1] if self.rng.random() < 0.5 else tones
        total = len(pattern) * self.rng.randint(1, 3)
        v = self.velocity()
        for i in range(total):
            start = self.time + i * step
            length = (total - i) * step if hold else step * 0.95
            self.note(pattern[i % len(pattern)], start, length, v + self.rng.randint(-10, 10))
        self.time += total * step

    def melody_over_chords(self):
        for _ in range(self.rng.randint(1, 3)):
            bar = self.beat * 4
            for p in self.random_chord((36, 55)):
                self.note(p, self.time, bar, self.rng.randint(40, 80))
            t = self.time
            while t < self.time + bar - 1e-6:
                length = self.beat * self.rng.choice([0.25, 0.5, 0.5, 1])
                self.note(self.rng.randint(64, min(88, self.high)), t, length * self.rng.uniform(0.8, 1.1), self.rng.randint(70, 120))
                t += length
            self.time += bar

    def progression(self):
        """Block triads of a key: the regions that chord accuracy is measured on."""
        tonic = self.rng.randint(0, 11)
        minor = self.rng.random() < 0.5
        if minor:
            degrees = [(0, "min"), (2, "maj"), (3, "min"), (5, "maj"), (7, "maj"), (8, "maj"), (10, "maj"), (5, "min")]
        else:
            degrees = [(0, "maj"), (2, "min"), (4, "min"), (5, "maj"), (7, "maj"), (9, "min"), (11, "dim")]
        length = self.beat * self.rng.choice([2, 4, 4])
        for _ in range(4):
            step, quality = self.rng.choice(degrees)
            root = (tonic + step) % 12
            tones = self.voicing(48 + root, TRIAD_TYPES[quality], self.rng.randint(0, 2))
            if self.rng.random() < 0.5:
                tones = [tones[0] - 12] + tones if tones[0] - 12 >= self.low else tones
            v = self.velocity()
            for p in tones:
                self.note(p, self.time, length * 0.95, v)
            self.chords.append((self.time, self.time + length, root, QUALITIES.index(quality)))
            self.time += length

    def drums(self):
        t = self.time - self.beat * 2
        for i in range(self.rng.randint(2, 6)):
            self.note(self.rng.choice(DRUM_NOTES), max(0.0, t + i * self.beat * 0.5), 0.1, self.velocity(), channel=9)

    def rest(self):
        self.time += self.beat * self.rng.choice([0, 0, 0.5, 1])


def make_piece(seed, seconds):
    rng = random.Random(seed)
    family = FAMILY_NAMES[seed % len(FAMILY_NAMES)]
    programs, (low, high) = FAMILIES[family]
    program = rng.choice(programs)
    soundfont = "timgm6mb" if (seed // len(FAMILY_NAMES)) % 2 == 0 else "musescore"
    bpm = rng.choice([70, 80, 90, 100, 110, 120, 130, 140, 160])
    piece = Piece(rng, family, low, high, bpm)
    kinds = [piece.singles, piece.intervals, piece.block_chords, piece.block_chords, piece.arpeggio,
             piece.melody_over_chords, piece.progression]
    while piece.time < seconds:
        rng.choice(kinds)()
        if rng.random() < 0.15:
            piece.drums()
        piece.rest()
    return piece, family, program, soundfont


def write_midi(piece, program, path):
    """One track; times quantised to ticks, and the labels read back from the ticks."""
    tpb = 480
    seconds_per_tick = piece.beat / tpb
    track = mido.MidiTrack()
    track.append(mido.MetaMessage("set_tempo", tempo=int(round(piece.beat * 1e6)), time=0))
    track.append(mido.Message("program_change", program=program, channel=0, time=0))
    events = []
    labels = []
    for pitch, start, end, velocity, channel in piece.notes:
        on, off = int(round(start / seconds_per_tick)), int(round(end / seconds_per_tick))
        if off <= on:
            off = on + 1
        events.append((on, 1, pitch, max(1, min(127, velocity)), channel))
        events.append((off, 0, pitch, 0, channel))
        if channel != 9:
            labels.append((pitch, on * seconds_per_tick, off * seconds_per_tick, velocity))
    # Offs before ons at the same tick, so a repeated pitch starts again.
    events.sort(key=lambda e: (e[0], e[1]))
    now = 0
    for tick, is_on, pitch, velocity, channel in events:
        kind = "note_on" if is_on else "note_off"
        track.append(mido.Message(kind, note=pitch, velocity=velocity, channel=channel, time=tick - now))
        now = tick
    midi = mido.MidiFile(ticks_per_beat=tpb)
    midi.tracks.append(track)
    midi.save(path)
    return labels


def render(midi_path, wav_path, soundfont, rng):
    env = dict(os.environ, OMP_NUM_THREADS="1")
    reverb = "1" if rng.random() < 0.6 else "0"
    command = ["fluidsynth", "-ni", "-q", "-r", str(SAMPLE_RATE), "-g", "0.6", "-R", reverb, "-C", "0",
               "-o", "synth.cpu-cores=1", "-F", wav_path, SOUNDFONTS[soundfont], midi_path]
    subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with wave.open(wav_path, "rb") as w:
        assert w.getframerate() == SAMPLE_RATE and w.getsampwidth() == 2
        data = np.frombuffer(w.readframes(w.getnframes()), dtype=np.int16).reshape(-1, w.getnchannels())
    return data.astype(np.int32).mean(axis=1).astype(np.int16)


def build(seed, split_folder, seconds):
    out = os.path.join(split_folder, "%d.npz" % seed)
    if os.path.exists(out):
        return out
    piece, family, program, soundfont = make_piece(seed, seconds)
    with tempfile.TemporaryDirectory() as tmp:
        midi_path, wav_path = os.path.join(tmp, "p.mid"), os.path.join(tmp, "p.wav")
        labels = write_midi(piece, program, midi_path)
        audio = render(midi_path, wav_path, soundfont, random.Random(seed * 7919 + 1))
    notes = np.array(sorted(labels, key=lambda n: (n[1], n[0])), dtype=np.float64).reshape(-1, 4)
    chords = np.array(piece.chords, dtype=np.float64).reshape(-1, 4)
    temporary = out + ".partial.npz"
    np.savez_compressed(temporary, audio=audio, notes=notes, chords=chords, family=family,
                        program=program, soundfont=soundfont)
    os.replace(temporary, out)
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--train", type=int, default=96)
    parser.add_argument("--validation", type=int, default=0)
    parser.add_argument("--test", type=int, default=24)
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--jobs", type=int, default=3)
    args = parser.parse_args()
    jobs = []
    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for split, base, count in (("train", 0, args.train), ("validation", VALIDATION_SEED_BASE, args.validation),
                                   ("test", TEST_SEED_BASE, args.test)):
            folder = os.path.join(args.out, split)
            os.makedirs(folder, exist_ok=True)
            jobs += [pool.submit(build, base + i, folder, args.seconds) for i in range(count)]
        for i, job in enumerate(jobs):
            job.result()
            if (i + 1) % 20 == 0:
                print("rendered %d of %d" % (i + 1, len(jobs)), file=sys.stderr)


if __name__ == "__main__":
    main()
