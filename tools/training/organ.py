"""A small pipe-organ player for a folder of looped pipe recordings (GrandOrgue's demo sample set,
Debian package grandorgue-demo): one recording every six semitones per stop, each with a loop and
a release. A piece draws a registration (one to three 8' stops, sometimes the 2' stop over them)
and every label is played by each stop's pipe nearest its pitch, resampled to it, looped while
the key is down and ended by the pipe's own release.

  unpack(orgue_file, folder)   the sample set's pipes as WAV files, folder/<stop>/<nnn>.wav
  render(labels, folder, seconds, rng, rate)
  organ.py FOLDER              checks every stop: each key sounds at its pitch from its label on

Decoding goes through wvunpack (Debian package wavpack): the sample set's pipes are WavPack.
"""

import glob
import os
import re
import struct
import subprocess
import tempfile
import wave
import zipfile

import numpy as np

import sampler

DEFAULT_SAMPLE_SET = "/usr/share/GrandOrgue/packages"
# The stops that sound at the key's pitch; "Octavin2" sounds two octaves above it.
UNISON_STOPS = ["Bourdon8", "Montre8", "FlHarm8", "Gamba8", "Hautbois8", "Trompette8"]
# Stops with pipes from F#1 (the others start at F#2): they play what is below the others.
DEEP_STOPS = ["Bourdon8", "Montre8", "Trompette8"]
_cache = {}


def sample_set_file():
    files = sorted(glob.glob(os.path.join(DEFAULT_SAMPLE_SET, "demo-*.orgue")))
    if not files:
        raise RuntimeError("no GrandOrgue demo sample set in %s (apt-get install grandorgue-demo)" % DEFAULT_SAMPLE_SET)
    return files[0]


def unpack(orgue_file, folder):
    """Decodes every pipe of the sample set (a zip of WavPack files) into folder/<stop>/<name>.wav,
    keeping the loop and release marks; a pipe already there is left."""
    with zipfile.ZipFile(orgue_file) as z, tempfile.TemporaryDirectory() as tmp:
        for name in z.namelist():
            stop, _, base = name.partition("/")
            if not re.fullmatch(r"\d{3}-[A-G]#?\.wav", base) or stop == "Sounds":
                continue
            out = os.path.join(folder, stop, base)
            if os.path.exists(out):
                continue
            os.makedirs(os.path.dirname(out), exist_ok=True)
            packed = z.extract(name, tmp)
            partial = out + ".partial.wav"
            subprocess.run(["wvunpack", "-q", "-y", packed, "-o", partial], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.replace(partial, out)


def footage_shift(stop):
    """Semitones a stop sounds above its key, from its footage (8' unison, 4' an octave, 2' two)."""
    feet = int(re.search(r"(\d+)$", stop).group(1))
    return int(round(12 * np.log2(8.0 / feet)))


def read_pipe(path):
    """(sounding pitch, float32 mono at the file's rate, rate, loop start, loop end, release start)
    of a pipe recording: the pitch from the smpl chunk (unity note and fraction), the loop from its
    first loop, the release from the cue point. The silence before the pipe speaks is cut."""
    with open(path, "rb") as f:
        data = f.read()
    at, pitch, loop, release = 12, None, None, None
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if cid == b"smpl":
            unity, fraction = struct.unpack("<II", body[12:20])
            pitch = unity + fraction / 2.0 ** 32
            if struct.unpack("<I", body[28:32])[0]:
                loop = struct.unpack("<II", body[44:52])
        elif cid == b"cue " and struct.unpack("<I", body[:4])[0]:
            release = struct.unpack("<I", body[24:28])[0]
        at += 8 + size + (size & 1)
    with wave.open(path, "rb") as w:
        rate, channels = w.getframerate(), w.getnchannels()
        assert w.getsampwidth() == 2
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, channels)
    x = x.astype(np.float32).mean(axis=1) / 32768.0
    if pitch is None or loop is None:
        raise RuntimeError("%s has no loop or no pitch" % path)
    release = release if release and loop[1] < release < len(x) else loop[1]
    first = int(np.argmax(np.abs(x[:loop[0]]) > 0.05 * np.abs(x).max()))
    first = max(0, min(first - int(0.002 * rate), loop[0] - 1))
    return pitch, x[first:], rate, loop[0] - first, loop[1] - first, release - first


def ranks(folder):
    """{stop: [(sounding pitch, samples, rate, loop start, loop end, release start)]} of the
    unpacked sample set, read once per process."""
    if folder not in _cache:
        out = {}
        for stop in sorted(os.listdir(folder)):
            pipes = sorted(glob.glob(os.path.join(folder, stop, "*.wav")))
            if pipes and re.search(r"\d+$", stop):
                out[stop] = [read_pipe(p) for p in pipes]
        if not out:
            raise RuntimeError("no pipes in %s (organ.unpack first)" % folder)
        _cache[folder] = out
    return _cache[folder]


def _pipe(pipe, pitch, seconds, sample_rate, release_time=None):
    """One pipe sounding pitch for seconds: the attack, the loop while the key is down, then the
    release (the recording's, in its church; shortened by an exponential fade of release_time
    seconds when given), joined by 10 ms crossfades."""
    recorded, x, rate, loop_start, loop_end, release = pipe
    step = 2.0 ** ((pitch - recorded) / 12.0) * rate / sample_rate
    held = int(seconds * sample_rate)
    fade = int(0.01 * sample_rate)
    at = np.arange(held + fade) * step
    span = loop_end - loop_start
    looped = at >= loop_end
    at[looped] = loop_start + np.mod(at[looped] - loop_start, span)
    sustain = np.interp(at, np.arange(len(x)), x)
    tail = np.interp(release + np.arange(0, len(x) - release - 1, step), np.arange(len(x)), x)
    if release_time:
        tail *= np.exp(-np.arange(len(tail)) / (release_time * sample_rate))
    out = np.zeros(held + len(tail), np.float32)
    ramp = np.linspace(1.0, 0.0, fade, dtype=np.float32)
    out[:held] = sustain[:held]
    out[held:held + fade] += sustain[held:held + fade] * ramp
    n = min(fade, len(tail))
    tail[:n] *= 1.0 - ramp[:n]
    out[held:held + len(tail)] += tail
    return out


def registration(rng, stops):
    """One to three unison stops with a level each, and now and then the 2' stop over them."""
    unison = [s for s in UNISON_STOPS if s in stops]
    chosen = rng.sample(unison, rng.choice([1, 1, 2, 2, 3]))
    if "Octavin2" in stops and rng.random() < 0.3:
        chosen.append("Octavin2")
    return [(s, rng.uniform(0.4, 1.0)) for s in chosen]


# Octave and mutation ranks built from the unison stops' pipes played higher, as an organ's
# Prestant 4', Flûte 4', Nasard 2 2/3' and Doublette 2' are the same pipe forms at other footages
# (and a Bourdon 16' the Bourdon's played an octave lower): (name, unison stop, semitones above the key).
DERIVED_STOPS = [("Prestant4", "Montre8", 12), ("Flute4", "FlHarm8", 12), ("Flute4b", "Bourdon8", 12),
                 ("Nasard", "Bourdon8", 19), ("Doublette2", "Montre8", 24)]


def registration_with_octaves(rng, stops):
    """One or two unison stops and one to three octave or mutation ranks over them (the 2' stop
    among them), now and then a 16' under them: the registrations whose partials sit an octave,
    a twelfth or two octaves over every key. [(stop, level, semitones above the key)]."""
    unison = [s for s in UNISON_STOPS if s in stops]
    chosen = [(s, rng.uniform(0.5, 1.0), footage_shift(s)) for s in rng.sample(unison, rng.choice([1, 1, 2]))]
    upper = [(name, source, shift) for name, source, shift in DERIVED_STOPS if source in stops and shift > 0]
    if "Octavin2" in stops:
        upper.append(("Octavin2", "Octavin2", footage_shift("Octavin2")))
    for _, source, shift in rng.sample(upper, rng.choice([1, 1, 2, 3])):
        chosen.append((source, rng.uniform(0.3, 1.0), shift))
    if rng.random() < 0.15 and "Bourdon8" in stops:
        chosen.append(("Bourdon8", rng.uniform(0.3, 0.7), -12))
    return chosen


def key_pipes(stops, chosen, key):
    """[(pipe, sounding pitch, level)] a key sounds through the chosen [(stop, level)] or [(stop,
    level, semitones above the key)] (else the stop's footage says how far): each stop's
    pipe nearest its pitch, unless more than half an octave off (it would sound another register);
    when no chosen stop reaches the key, the deep stop nearest it plays it."""
    sounding = []
    for entry in chosen:
        stop, level = entry[0], entry[1]
        target = key + (entry[2] if len(entry) > 2 else footage_shift(stop))
        pipe = min(stops[stop], key=lambda p: abs(p[0] - target))
        if abs(pipe[0] - target) <= 6.5:
            sounding.append((pipe, target, level))
    if not sounding:
        deep = [s for s in DEEP_STOPS if s in stops] or list(stops)
        stop = min(deep, key=lambda s: min(abs(p[0] - key) for p in stops[s]))
        pipe = min(stops[stop], key=lambda p: abs(p[0] - key))
        sounding.append((pipe, key, 0.7))
    return sounding


def render(labels, folder, seconds_total, rng, sample_rate, octaves=False):
    """Mono float render of [(pitch, start s, end s, velocity)] (a pipe organ has no velocity:
    every key speaks at the stops' level); rng draws the registration (with octave and mutation
    ranks when octaves is set) and the room."""
    stops = ranks(folder)
    chosen = registration_with_octaves(rng, stops) if octaves else registration(rng, stops)
    # The church's own release in some pieces, a drier room in the others.
    release_time = None if rng.random() < 0.4 else rng.uniform(0.1, 0.6)
    out = np.zeros(int((seconds_total + 4.0) * sample_rate), np.float32)
    for pitch, start, end, _ in labels:
        s = int(round(start * sample_rate))
        for pipe, target, level in key_pipes(stops, chosen, int(pitch)):
            x = _pipe(pipe, target, end - start, sample_rate, release_time)[: max(0, len(out) - s)]
            out[s:s + len(x)] += level * x
    if rng.random() < 0.7:
        out = sampler._room(out, rng, sample_rate)
    return out


def _lowest_partial(x, sample_rate):
    """The MIDI pitch of the lowest spectral peak within 12 dB of the strongest."""
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x)), 8 * len(x)))
    hz = np.fft.rfftfreq(8 * len(x), 1.0 / sample_rate)
    spectrum[hz < 25.0] = 0.0
    strong = np.flatnonzero(spectrum > 0.25 * spectrum.max())
    first = strong[0]
    while first + 1 < len(spectrum) and spectrum[first + 1] > spectrum[first]:
        first += 1
    return 69 + 12 * np.log2(hz[first] / 440.0)


# A stop's pitch above its key by its footage, as organ builders name them.
FOOTAGE = {"16": -12, "8": 0, "4": 12, "2": 24}


def check(folder, sample_rate=22050):
    """Plays keys across each stop's compass as render() does and checks the pitch heard (a 2'
    stop two octaves above the key) and that the pipe speaks within 20 ms of the label. Returns
    the problems found."""
    problems = []
    stops = ranks(folder)
    for stop in stops:
        expected = FOOTAGE[re.search(r"(\d+)$", stop).group(1)]
        for key in range(36, 97, 5):
            played = key_pipes(stops, [(stop, 1.0)], key)
            if played[0][2] != 1.0:
                continue           # beyond the stop's compass: another stop plays the key
            target = key + expected
            lead = int(0.2 * sample_rate)
            x = np.concatenate([np.zeros(lead, np.float32), _pipe(played[0][0], played[0][1], 2.0, sample_rate)])
            heard = _lowest_partial(x[lead + sample_rate // 2:lead + sample_rate // 2 + 8192], sample_rate)
            # Reeds and strings have weak fundamentals: an octave's partial may lead.
            off = min(abs(heard - target - 12 * k) for k in (0, 1))
            onset = np.flatnonzero(np.abs(x) > 0.05 * np.abs(x).max())[0] - lead
            if off > 0.1 or not 0 <= onset < 0.02 * sample_rate:
                problems.append("%s key %d: heard %.2f for %d, speaks at %.0f ms" % (stop, key, heard, target, 1000.0 * onset / sample_rate))
    return problems


if __name__ == "__main__":
    import sys
    found = check(sys.argv[1])
    print("\n".join(found) or "every stop sounds its keys at their pitch from their labels on")
    sys.exit(1 if found else 0)
