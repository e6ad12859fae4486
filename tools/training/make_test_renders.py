#!/usr/bin/python3
"""Writes the short piano renders that the audio-road test runs on (tests/detect/renders/).

  make_test_renders.py <output folder>

Two progressions, one bar per chord, rendered with fluidsynth (one from each soundfont), mixed to
mono and written as 16-bit WAV at 22,050 Hz. The tempo is in each file name, as the audio run
reads it. They are not part of the training data (the training pieces are drawn from seeds).
"""

import os
import random
import sys
import tempfile
import wave

import mido

import dataset

RENDERS = [
    # file name, soundfont, bpm, chords as MIDI notes (bass first)
    ("C_Am_F_G_120.wav", "musescore", 120, [[48, 60, 64, 67], [45, 60, 64, 69], [41, 60, 65, 69], [43, 59, 62, 67]]),
    ("Am_Dm_E_Am_100.wav", "timgm6mb", 100, [[45, 57, 60, 64], [50, 57, 62, 65], [40, 56, 59, 64], [45, 57, 60, 64]]),
]


def write_midi(path, bpm, chords):
    tpb = 480
    track = mido.MidiTrack()
    track.append(mido.MetaMessage("set_tempo", tempo=int(round(60e6 / bpm)), time=0))
    track.append(mido.Message("program_change", program=0, time=0))
    bar = 4 * tpb
    for chord in chords:
        for i, p in enumerate(chord):
            track.append(mido.Message("note_on", note=p, velocity=90, time=0))
        for i, p in enumerate(chord):
            track.append(mido.Message("note_off", note=p, velocity=0, time=bar - 24 if i == 0 else 0))
        track.append(mido.MetaMessage("marker", text="", time=24))
    midi = mido.MidiFile(ticks_per_beat=tpb)
    midi.tracks.append(track)
    midi.save(path)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_test_renders.py <output folder>")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, font, bpm, chords in RENDERS:
        with tempfile.TemporaryDirectory() as tmp:
            midi = os.path.join(tmp, "p.mid")
            write_midi(midi, bpm, chords)
            audio = dataset.render_plain(midi, os.path.join(tmp, "p.wav"), font, random.Random(1))
        # The render's release tail is cut at one second after the last chord.
        end = int((len(chords) * 4 * 60.0 / bpm + 1.0) * dataset.SAMPLE_RATE)
        audio = audio[:end]
        path = os.path.join(folder, name)
        with wave.open(path + ".partial", "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(dataset.SAMPLE_RATE)
            w.writeframes(audio.tobytes())
        os.replace(path + ".partial", path)
        print(path)


if __name__ == "__main__":
    main()
