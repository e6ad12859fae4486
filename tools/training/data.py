"""Loading the rendered pieces: feature frames and the targets derived from the MIDI labels."""

import glob
import os

import numpy as np

import features

FRAMES_PER_SECOND = features.SAMPLE_RATE / features.HOP


def time_to_frame(seconds):
    """Frame j is centred on sample 256 j."""
    return int(round(seconds * FRAMES_PER_SECOND))


class Piece:
    def __init__(self, path):
        d = np.load(path)
        self.seed = seed_of(path)
        self.audio = d["audio"].astype(np.float32) / 32768.0
        self.notes = d["notes"]
        self.chords = d["chords"]
        self.family = str(d["family"])
        self.program = int(d["program"])
        self.soundfont = str(d["soundfont"])
        self.normalised = features.normalised(self.audio)

    @property
    def frames(self):
        """[N, 264, 8] feature frames (made on each call from the normalised transform)."""
        return features.stack(self.normalised)

    @property
    def seconds(self):
        return len(self.audio) / features.SAMPLE_RATE

    def targets(self):
        """contour [N, 264] (1 on the pitch's bin, 0.5 on its two neighbours), note [N, 88]
        (1 from the note's first to its last frame), onset [N, 88] (1 on the first frame)."""
        n = self.normalised.shape[0]
        contour = np.zeros((n, 264), np.float32)
        note = np.zeros((n, 88), np.float32)
        onset = np.zeros((n, 88), np.float32)
        for pitch, start, end, _ in self.notes:
            b = int(pitch) - 21
            if not 0 <= b < 88:
                continue
            s, e = time_to_frame(start), max(time_to_frame(end), time_to_frame(start) + 1)
            s, e = min(s, n), min(e, n)
            note[s:e, b] = 1.0
            c = 3 * b
            contour[s:e, c] = 1.0
            for side in (c - 1, c + 1):
                if 0 <= side < 264:
                    contour[s:e, side] = np.maximum(contour[s:e, side], 0.5)
            if s < n:
                onset[s, b] = 1.0
        return contour, note, onset


def seed_of(path):
    return int(os.path.basename(path).split(".")[0])


def split_files(folder, split):
    paths = [p for p in glob.glob(os.path.join(folder, split, "*.npz")) if ".partial" not in p]
    return sorted(paths, key=seed_of)
