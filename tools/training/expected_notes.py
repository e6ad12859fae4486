#!/usr/bin/python3
"""Writes, next to each test render, the note events that training's own computation gives for it
(numpy features, the networks in torch, the note-event step with the audio run's settings):
<render>.notes.txt, one "start frame, end frame, pitch" line per event. The transcription test
compares the product's events on the same samples with them, which shows that the product
computes what the networks were trained on. Rerun it whenever the weights change.

  expected_notes.py <weights folder> <render folder>
"""

import glob
import os
import sys
import wave

import numpy as np
import torch

import evaluate
import features
import notes


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: expected_notes.py <weights folder> <render folder>")
    torch.set_num_threads(3)
    net = evaluate.load_weights(sys.argv[1])
    for path in sorted(glob.glob(os.path.join(sys.argv[2], "*.wav"))):
        with wave.open(path, "rb") as w:
            assert w.getnchannels() == 1 and w.getsampwidth() == 2 and w.getframerate() == features.SAMPLE_RATE
            samples = np.frombuffer(w.readframes(w.getnframes()), np.int16).astype(np.float32) / 32768.0
        _, note, onset = net.posteriorgrams(torch.from_numpy(features.features(samples)))
        events = notes.convert(note.numpy(), onset.numpy())
        with open(path[:-4] + ".notes.txt", "w", encoding="utf-8") as f:
            f.write("# start frame, end frame, pitch: tools/training/expected_notes.py\n")
            for s, e, p in events:
                f.write("%d %d %d\n" % (s, e, p))
        print(path, len(events), "events")


if __name__ == "__main__":
    main()
