#!/usr/bin/python3
"""Checks that the held-out source shares no recorded sample with the training sources.

  source_overlap.py

The held-out source (dataset.HELD_OUT_SOURCE, the freepats patches) is cut into windows of 64
bytes (32 frames) at three places inside each patch of the programs the families play, and every
window is looked for in the sample data of every training source that holds raw samples: the
soundfonts in sf2 form (TimGM6mb, csound's GM bank, OPL3, MuseScore General's lossless variant,
whose samples the HQ and small variants compress). Prints, per training source, how many
windows were found in it, and exits 1 when any was. It also prints how many samples of csound's
bank TimGM6mb holds (most: the two count as one source).
"""

import glob
import os
import random
import struct
import sys

import numpy as np

import bowed
import dataset
import organ
import sampler
import tonewheel


def chunks(data, start, end):
    """(id, payload start, payload end) of the RIFF chunks between start and end."""
    at = start
    while at + 8 <= end:
        cid, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        yield cid, at + 8, at + 8 + size
        at += 8 + size + (size & 1)


def sf2_samples(path):
    """The sample data (bytes of 16-bit frames) and the (start, end) frame spans of its samples."""
    with open(path, "rb") as f:
        data = f.read()
    smpl, spans = b"", []
    for cid, a, b in chunks(data, 12, len(data)):
        if cid != b"LIST":
            continue
        kind = data[a:a + 4]
        for sub, c, d in chunks(data, a + 4, b):
            if kind == b"sdta" and sub == b"smpl":
                smpl = data[c:d]
            if kind == b"pdta" and sub == b"shdr":
                for r in range(c, d - 46, 46):
                    start, end = struct.unpack("<II", data[r + 20:r + 28])
                    spans.append((start, end))
    return smpl, spans


def sample_windows(smpl, spans):
    """A window of 32 frames from the middle of every sample of at least 1024 frames."""
    out = []
    for start, end in spans:
        if end - start >= 1024:
            middle = (start + end) // 2
            out.append(smpl[2 * middle:2 * middle + 64])
    return [w for w in out if w.strip(b"\0")]


def patch_windows(programs):
    """Windows of 64 bytes at 30, 50 and 70 % of each freepats patch of the given programs, where
    the patch holds varied data (not silence or a flat stretch)."""
    out = []
    for patch in sorted(glob.glob("/usr/share/midi/freepats/Tone_000/*.pat")):
        if int(patch.rsplit("/", 1)[1][:3]) not in programs:
            continue
        with open(patch, "rb") as f:
            data = f.read()
        for share in (0.3, 0.5, 0.7):
            at = int(len(data) * share) & ~1
            window = data[at:at + 64]
            if len(set(window)) > 8:
                out.append(window)
    return out


def patch_samples(path):
    """(root pitch, sample rate, float samples) of each wave of a GUS patch (freepats' form)."""
    with open(path, "rb") as f:
        data = f.read()
    out, at = [], 239
    while at + 96 <= len(data):
        length, = struct.unpack("<I", data[at + 8:at + 12])
        rate, = struct.unpack("<H", data[at + 20:at + 22])
        root, = struct.unpack("<I", data[at + 30:at + 34])
        modes = data[at + 55]
        raw = data[at + 96:at + 96 + length]
        at += 96 + length
        if modes & 1:
            x = np.frombuffer(raw[:len(raw) & ~1], dtype="<u2" if modes & 2 else "<i2").astype(np.float64)
            x -= 32768.0 if modes & 2 else 0.0
        else:
            x = np.frombuffer(raw, dtype=np.uint8 if modes & 2 else np.int8).astype(np.float64)
            x -= 128.0 if modes & 2 else 0.0
        if root and rate and len(x) > 2048:
            out.append((12 * np.log2(root / 1000.0 / 440.0) + 69, rate, x))
    return out


def best_correlation(a, b):
    """The largest normalised cross-correlation of two signals over all lags (FFT)."""
    size = 1 << int(np.ceil(np.log2(len(a) + len(b))))
    c = np.fft.irfft(np.fft.rfft(a, size) * np.conj(np.fft.rfft(b, size)), size)
    return float(np.abs(c).max() / (np.linalg.norm(a) * np.linalg.norm(b) + 1e-12))


def recording_overlap(recorded, programs, rate=22050, seconds=1.0):
    """Compares each freepats wave of the programs with every recording of recorded ([(pitch,
    samples at rate)], as the players decode them) within a semitone of its root: the wave is
    brought to the recording's pitch and rate, and the best normalised cross-correlation of their
    first second is taken.
    The same recording correlates above 0.99 even at 8 bits and 11 kHz; two recordings of one
    piano (Salamander's neighbours shifted by three semitones) 0.71 to 0.79: over a second the
    partials of two recordings drift apart. Returns (waves compared, best correlation, pairs above 0.9)."""
    compared, best, above = 0, 0.0, 0
    for patch in sorted(glob.glob("/usr/share/midi/freepats/Tone_000/*.pat")):
        if int(patch.rsplit("/", 1)[1][:3]) not in programs:
            continue
        for root, wave_rate, x in patch_samples(patch):
            for pitch, y in recorded:
                if abs(pitch - root) > 1.0:
                    continue
                step = wave_rate / rate * 2.0 ** ((pitch - root) / 12.0)
                a = np.interp(np.arange(0, len(x) - 1, step), np.arange(len(x)), x)[:int(seconds * rate)]
                b = y[:int(seconds * rate)].astype(np.float64)
                score = best_correlation(a - a.mean(), b - b.mean())
                compared += 1
                best = max(best, score)
                above += score > 0.9
    return compared, best, above


def organ_pipes(folder, rate=22050):
    """[(sounding pitch, samples at rate)] of every pipe of the unpacked GrandOrgue sample set."""
    out = []
    for pipes in organ.ranks(folder).values():
        for pitch, x, pipe_rate, _, _, _ in pipes:
            out.append((pitch, np.interp(np.arange(0, len(x) - 1, pipe_rate / rate), np.arange(len(x)), x)))
    return out


def pcm_windows_found(windows, folder):
    """How many of the windows are in the raw sample data of the folder's WAV files."""
    found = 0
    for path in sorted(glob.glob(os.path.join(folder, "*", "*.wav"))):
        with open(path, "rb") as f:
            data = f.read()
        found += sum(1 for w in windows if w in data)
    return found


def tonewheel_notes(rate=22050, registrations=(22, 4, 0, 19, 23)):
    """[(pitch, samples at rate)]: every key of the upper manual through setBfree's 8' solo, its
    standard registration and three with upper drawbars and percussion (MIDI programs), two
    seconds each."""
    out = []
    for program in registrations:
        for key in range(tonewheel.UPPER_LOWEST, tonewheel.UPPER_HIGHEST + 1):
            text = "0 192 %d 0\n0 144 %d 100\n%d 128 %d 0\n" % (program, key, 2 * rate, key)
            out.append((float(key), tonewheel.play(text, rate, int(2.2 * rate))))
    return out


def bowed_notes(rate=22050, styles=4):
    """[(pitch, samples at rate)]: every key from E1 to C7 of bowed.py's section in a few of its
    styles (solo and ensemble, with and without vibrato), two seconds each."""
    out = []
    for k in range(styles):
        for key in range(28, 97):
            rng = random.Random(1000 * k + key)
            style = bowed.Style(rng)
            out.append((float(key), bowed._note(key, 2.0, 100, style, rng, rate)))
    return out


def main():
    assert dataset.SOURCES[dataset.HELD_OUT_SOURCE][0] == "timidity"
    programs = {p for family_programs, _ in dataset.FAMILIES.values() for p in family_programs}
    # The programs the later rounds' pieces play (banks of a soundfont share its sample data).
    programs |= {p for extra in (dataset.ROUND2_PROGRAMS, dataset.ROUND3_PROGRAMS) for ps in extra.values() for p in ps}
    programs |= {p for banks in dataset.ROUND3_BANKS.values() for pairs in banks.values() for _, p in pairs}
    programs |= set(dataset.ROUND4_BASS_PROGRAMS)
    windows = patch_windows(programs & dataset.FREEPATS_PROGRAMS)
    print("%s: %d windows from the patches of the families' programs" % (dataset.HELD_OUT_SOURCE, len(windows)))
    found_any = 0
    samples = {}
    for name in dataset.TRAINING_SOURCES:
        path = dataset.SOURCES[name][1]
        if not path.endswith(".sf2"):
            continue
        samples[name] = sf2_samples(path)
        found = sum(1 for w in windows if w in samples[name][0])
        found_any += found
        print("%-20s %6.1f MB of sample data: %d windows found" % (name, len(samples[name][0]) / 1e6, found))
    print("(the lossy MuseScore variants, %s, compress the lossless one's samples)"
          % ", ".join(n for n in dataset.TRAINING_SOURCES if dataset.SOURCES[n][1].endswith(".sf3")))
    if "csound" in samples and "timgm6mb" in samples:
        shared = sample_windows(*samples["csound"])
        print("csound's bank: %d of its %d samples are in TimGM6mb"
              % (sum(1 for w in shared if w in samples["timgm6mb"][0]), len(shared)))
    # The widened sources: Orvelle's sampled instruments are rendered from MuseScore General
    # (checked above through its lossless variant), its other layers are its own oscillators;
    # the Salamander recordings are compressed, so they are compared by correlation.
    folder = os.environ.get("SALAMANDER_SAMPLES", "")
    if folder:
        compared, best, above = recording_overlap(sampler.recordings(folder, 22050).items(), dataset.FAMILIES["piano"][0])
        print("salamander: %d freepats piano waves against its recordings within a semitone: best "
              "correlation %.2f, %d above 0.9" % (compared, best, above))
        found_any += above
    # GrandOrgue's demo pipes are lossless: the patches' windows are looked for in their sample
    # data as in the soundfonts', and the waves compared by correlation as the Salamander's.
    folder = os.environ.get("GRANDORGUE_PIPES", "")
    if folder:
        organs = set(dataset.FAMILIES["organ"][0])
        found = pcm_windows_found(patch_windows(organs & dataset.FREEPATS_PROGRAMS), folder)
        compared, best, above = recording_overlap(organ_pipes(folder), organs)
        print("grandorgue: %d windows of the organ patches found in its pipes; %d freepats organ waves "
              "against its pipes within a semitone: best correlation %.2f, %d above 0.9"
              % (found, compared, best, above))
        found_any += found + above
    # setBfree's tonewheel organ synthesises its sound (no recorded sample to look for): its notes
    # are compared with the freepats organ waves by correlation as the recordings are.
    if os.path.exists(os.path.join(tonewheel.PLUGIN_BUNDLE, "b_synth.so")):
        organs = set(dataset.FAMILIES["organ"][0])
        compared, best, above = recording_overlap(tonewheel_notes(), organs)
        print("tonewheel: %d freepats organ waves against its notes within a semitone: best correlation "
              "%.2f, %d above 0.9" % (compared, best, above))
        found_any += above
    # bowed.py synthesises its strings: its notes are compared with the freepats string waves
    # (every bowed program the rounds play) by correlation as the recordings are.
    strings = {p for p in programs if 40 <= p <= 53}
    compared, best, above = recording_overlap(bowed_notes(), strings)
    print("bowed: %d freepats string waves against its notes within a semitone: best correlation "
          "%.2f, %d above 0.9" % (compared, best, above))
    found_any += above
    sys.exit(1 if found_any else 0)


if __name__ == "__main__":
    main()
