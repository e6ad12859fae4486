#!/usr/bin/python3
"""Renders Orvelle's factory instruments and single samples from Debian's MuseScore General
SoundFont (MIT licensed) with Debian's fluidsynth.

    render-instruments.py <content folder> [--soundfont file] [--jobs n]

For every instrument below it plays one note every few semitones over the instrument's range at
two or three velocities, cuts each note out of the render, trims its silence, normalises it, gives
sustaining sounds a loop whose seam is cross-faded into the sound itself (so it never clicks,
whatever the player does at the loop point), and writes

    <content>/Instruments/<primary tag>/<name>/mapping.xml      groups, zones and loops
    <content>/Instruments/<primary tag>/<name>/Samples/*.wav    16-bit stereo samples
    <content>/Instruments/<primary tag>/<name>/preview.aif      the note-60 sample, 16-bit AIFF
    <content>/Instruments/<primary tag>/<name>/instrument.svg   the instrument's picture
    <content>/Instruments/factory.xml                           the factory instrument list
    <content>/Samples/Factory/*.wav, <content>/Samples/samples.xml   the samplers' single samples

Everything is made again from scratch into a staging folder that then replaces the old one, so
an interrupted run never leaves half an instrument behind. Needs python3-numpy and python3-mido.
"""

import aifc
import argparse
import concurrent.futures
import hashlib
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
import xml.sax.saxutils

import mido
import numpy as np

RATE = 48000
DEFAULT_SOUNDFONT = "/usr/share/sounds/sf3/MuseScore_General_Full.sf3"

# Each instrument: GM program, the range of keys it is mapped over, the distance between sampled
# keys, the velocities of its layers, how long a note is held and how long its tail may ring, and
# whether it sustains (then it is looped). Ranges follow the real instruments.
INSTRUMENTS = [
    dict(name="Grand Piano", uuid="6901a62dd7c240838d92cdab1a4375ef", program=0, low=21, high=108, step=3,
         velocities=[40, 80, 118], hold=5.0, tail=1.0, loop=False, primary="Keys", secondary="Acoustic",
         description="A concert grand, three dynamics, every minor third from A0 to C8.", hue=32),
    dict(name="Electric Piano", program=4, low=28, high=103, step=3, velocities=[45, 85, 120], hold=4.0, tail=0.8,
         loop=False, primary="Keys", secondary="Electric", description="A tine electric piano that barks when played hard.",
         hue=12),
    dict(name="Nylon Guitar", program=24, low=40, high=84, step=2, velocities=[55, 100], hold=3.5, tail=0.6, loop=False,
         primary="Guitars", secondary="Acoustic", description="A classical guitar, fingered, every whole tone over its neck.",
         hue=45),
    dict(name="String Ensemble", program=48, low=36, high=96, step=3, velocities=[60, 110], hold=4.0, tail=0.0,
         loop=True, primary="Strings", secondary="Ensemble", description="A warm section of violins, violas and celli, looped.",
         hue=350),
    dict(name="Choir Aahs", program=52, low=48, high=84, step=3, velocities=[60, 110], hold=4.0, tail=0.0, loop=True,
         primary="Voices", secondary="Choir", description="A mixed choir on an open vowel, looped.", hue=270),
    dict(name="Drawbar Organ", program=16, low=36, high=96, step=3, velocities=[70, 115], hold=3.0, tail=0.0, loop=True,
         primary="Keys", secondary="Organ", description="A drawbar organ with all the low bars out, looped.", hue=200),
    dict(name="Vibraphone", program=11, low=53, high=89, step=3, velocities=[50, 90, 120], hold=4.0, tail=0.6,
         loop=False, primary="Mallets", secondary="Bells", description="Vibraphone bars struck with soft mallets.", hue=170),
]

# The single samples of the samplers: one note each.
SINGLE_SAMPLES = [
    dict(name="Kalimba C4", program=108, note=60, hold=3.0, tail=0.5, loop=False, tag="Plucks"),
    dict(name="Music Box C5", program=10, note=72, hold=3.0, tail=0.5, loop=False, tag="Bells"),
    dict(name="Marimba C4", program=12, note=60, hold=2.5, tail=0.3, loop=False, tag="Mallets"),
    dict(name="Harp C4", program=46, note=60, hold=4.0, tail=0.5, loop=False, tag="Plucks"),
    dict(name="Steel Drum C4", program=114, note=60, hold=2.5, tail=0.3, loop=False, tag="Mallets"),
    dict(name="Tubular Bell C5", program=14, note=72, hold=5.0, tail=0.8, loop=False, tag="Bells"),
    dict(name="Crystal C5", program=98, note=72, hold=4.0, tail=0.8, loop=False, tag="Textures"),
    dict(name="Pan Flute C5", program=75, note=72, hold=4.0, tail=0.0, loop=True, tag="Winds"),
    dict(name="Warm Pad C3", program=89, note=48, hold=6.0, tail=0.0, loop=True, tag="Pads"),
    dict(name="Bowed Glass C4", program=92, note=60, hold=6.0, tail=0.0, loop=True, tag="Pads"),
    dict(name="Halo Pad C4", program=94, note=60, hold=6.0, tail=0.0, loop=True, tag="Pads"),
    dict(name="Synth Voice C4", program=54, note=60, hold=5.0, tail=0.0, loop=True, tag="Voices"),
]

GAP = 0.6          # silence after each note's tail, so that no note rings into the next
PEAK = 0.89        # -1 dBFS: the loudest layer of every key
FLOOR_DB = -66.0   # where a decaying note is cut, relative to its peak
FADE_OUT = 0.03    # seconds of fade at a cut end


def content_hash(text):
    """Two 64-bit FNV-1a sums of the UTF-8 text as 32 hexadecimal digits: the instrument derives
    the uuids of its factory instruments and samples from their names the same way."""
    data = text.encode("utf-8")

    def fnv(seed):
        h = seed
        for byte in data:
            h = ((h ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
        return "%016x" % h

    return fnv(0xcbf29ce484222325) + fnv(0x84222325cbf29ce4)


def uuid_of(*parts):
    return content_hash("/".join(str(p) for p in parts))


def note_name(n):
    return ["C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"][n % 12] + str(n // 12 - 1)


def schedule(notes):
    """(key, velocity, hold, tail) list -> a MIDI file and each note's start in seconds."""
    mid = mido.MidiFile(ticks_per_beat=1000)  # 120 bpm: one tick is half a millisecond
    track = mido.MidiTrack()
    mid.tracks.append(track)
    track.append(mido.MetaMessage("set_tempo", tempo=500000))
    starts = []
    now = 0.5
    last_tick = 0
    program = None

    def at(seconds):
        nonlocal last_tick
        tick = int(round(seconds * 2000))
        delta = tick - last_tick
        last_tick = tick
        return delta

    for key, velocity, hold, tail, prog in notes:
        if prog != program:
            track.append(mido.Message("program_change", program=prog, channel=0, time=at(now - 0.25)))
            program = prog
        starts.append(now)
        track.append(mido.Message("note_on", note=key, velocity=velocity, channel=0, time=at(now)))
        track.append(mido.Message("note_off", note=key, velocity=0, channel=0, time=at(now + hold)))
        now += hold + tail + GAP
    track.append(mido.MetaMessage("end_of_track", time=at(now + 0.5)))
    return mid, starts


def read_float_wav(path):
    """The float WAV fluidsynth writes, as a (frames, channels) float32 array."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise RuntimeError(path + " is not a WAV file")
    pos = 12
    channels = 2
    fmt = None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt, channels, _, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if fmt == 0xFFFE:
                fmt = struct.unpack("<H", body[24:26])[0]
        elif cid == b"data":
            if fmt == 3 and bits == 32:
                return np.frombuffer(body, dtype="<f4").reshape(-1, channels)
            if fmt == 1 and bits == 16:
                return (np.frombuffer(body, dtype="<i2").reshape(-1, channels) / 32768.0).astype(np.float32)
            raise RuntimeError("unexpected sample format in " + path)
        pos += 8 + size + (size & 1)
    raise RuntimeError("no audio in " + path)


def render(soundfont, notes, folder, label):
    mid, starts = schedule(notes)
    midi_path = os.path.join(folder, label + ".mid")
    wav_path = os.path.join(folder, label + ".wav")
    mid.save(midi_path)
    subprocess.run(["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", "0.4", "-r", str(RATE), "-T", "wav",
                    "-O", "float", "-F", wav_path, soundfont, midi_path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    audio = read_float_wav(wav_path)
    os.remove(wav_path)
    return audio, starts


def cut_note(audio, start, hold, tail):
    """One note out of the render: from its onset to where it has died away."""
    first = int(start * RATE) - int(0.05 * RATE)
    last = int((start + hold + tail + GAP * 0.9) * RATE)
    x = audio[max(0, first):min(len(audio), last)].copy()
    if len(x) == 0:
        # fluidsynth writes what it can and exits with 0 when the disk fills up.
        raise RuntimeError("the render ends before a note at %.2f s (is the disk full?)" % start)
    level = np.abs(x).max(axis=1)
    peak = float(level.max())
    if peak <= 0.0:
        raise RuntimeError("a silent note")
    above = np.nonzero(level > peak * 10 ** (-50 / 20))[0]
    onset = max(0, int(above[0]) - int(0.002 * RATE))
    return x[onset:], peak


def decayed_end(x, hold, tail):
    """Frames to keep of a decaying note: until its level stays below the floor."""
    level = np.abs(x).max(axis=1)
    peak = float(level.max())
    window = int(0.02 * RATE)
    limit = min(len(x), int((hold + tail) * RATE))
    smoothed = np.convolve(level[:limit], np.ones(window) / window, mode="same")
    alive = np.nonzero(smoothed > peak * 10 ** (FLOOR_DB / 20))[0]
    end = int(alive[-1]) + window if len(alive) else limit
    return min(limit, end)


def make_loop(x, hold):
    """A loop over the steady part of a held note: start after the attack, end at the point near
    the release that matches the start best, and the last part before the end cross-faded into
    the part before the start, so that playing on from the end into the start is seamless.
    Returns (samples cut at the loop end, loop start frame)."""
    mono = x.mean(axis=1)
    start = int(min(1.4, hold * 0.35) * RATE)
    target = int((hold - 0.25) * RATE)
    window = int(0.012 * RATE)
    reference = mono[start - window:start]
    best, best_score = target, -2.0
    for end in range(target - int(0.03 * RATE), target + int(0.03 * RATE)):
        candidate = mono[end - window:end]
        denominator = np.linalg.norm(candidate) * np.linalg.norm(reference)
        score = float(np.dot(candidate, reference) / denominator) if denominator > 0 else -1.0
        if score > best_score:
            best, best_score = end, score
    end = best
    fade = min(int(0.25 * RATE), (end - start) // 3, start)
    w = (np.arange(fade, dtype=np.float32) / fade)[:, None]
    y = x[:end].copy()
    y[end - fade:end] = x[end - fade:end] * (1.0 - w) + x[start - fade:start] * w
    return y, start


def fade_edges(y, fade_out):
    n = min(len(y), int(0.001 * RATE))
    y[:n] *= (np.arange(n, dtype=np.float32) / n)[:, None]
    if fade_out:
        n = min(len(y), int(FADE_OUT * RATE))
        y[len(y) - n:] *= (1.0 - np.arange(n, dtype=np.float32) / n)[:, None]
    return y


def write_wav(path, y):
    pcm = np.clip(np.round(y * 32767.0), -32767, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(y.shape[1])
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def write_aiff(path, y):
    pcm = np.clip(np.round(y * 32767.0), -32767, 32767).astype(">i2")
    w = aifc.open(path, "wb")
    w.aiff()
    w.setnchannels(y.shape[1])
    w.setsampwidth(2)
    w.setframerate(RATE)
    w.writeframes(pcm.tobytes())
    w.close()


def fraction(frame, frames):
    # A quarter frame past the frame, so that the player's float arithmetic lands on it.
    return "%.9f" % ((frame + 0.25) / frames)


def quote(text):
    return xml.sax.saxutils.quoteattr(str(text))


def picture(name, hue, seed):
    """Generated art of our own: a rounded tile in the instrument's colour with a few arcs."""
    rnd = int(hashlib.md5(name.encode()).hexdigest(), 16)
    arcs = []
    for i in range(6):
        r = 18 + i * 9 + (rnd >> (i * 3)) % 6
        width = 2 + (rnd >> (i * 5)) % 4
        light = 55 + i * 6
        arcs.append('<circle cx="%d" cy="%d" r="%d" fill="none" stroke="hsl(%d,70%%,%d%%)" stroke-width="%d" opacity="%.2f"/>'
                    % (30 + (rnd >> 7) % 40, 98 - (rnd >> 11) % 30, r, (hue + i * 9) % 360, light, width, 0.9 - i * 0.1))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">'
            '<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">'
            '<stop offset="0" stop-color="hsl(%d,55%%,28%%)"/><stop offset="1" stop-color="hsl(%d,60%%,12%%)"/>'
            '</linearGradient></defs><rect width="128" height="128" rx="18" fill="url(#g)"/>%s</svg>\n'
            % (hue, (hue + 30) % 360, "".join(arcs)))


def build_instrument(spec, soundfont, scratch, out_root):
    keys = list(range(spec["low"], spec["high"] + 1, spec["step"]))
    if keys[-1] != spec["high"]:
        keys.append(spec["high"])
    notes = [(k, v, spec["hold"], spec["tail"], spec["program"]) for k in keys for v in spec["velocities"]]
    audio, starts = render(soundfont, notes, scratch, "inst-%d" % spec["program"])

    folder = os.path.join(out_root, "Instruments", spec["primary"], spec["name"])
    os.makedirs(os.path.join(folder, "Samples"), exist_ok=True)
    uuid = spec.get("uuid") or uuid_of("orvelle factory instrument", spec["name"])
    layers = len(spec["velocities"])
    velocity_bounds = {2: [(0, 84), (85, 127)], 3: [(0, 63), (64, 99), (100, 127)]}[layers]
    floors = {2: [0.45, PEAK], 3: [0.3, 0.55, PEAK]}[layers]

    cut = {}
    for (k, v, hold, tail, _), start in zip(notes, starts):
        cut[(k, v)] = cut_note(audio, start, hold, tail)

    zones = []
    for i, k in enumerate(keys):
        lo = 0 if i == 0 else (keys[i - 1] + k) // 2 + 1
        hi = 127 if i == len(keys) - 1 else (k + keys[i + 1]) // 2
        loudest = max(cut[(k, v)][1] for v in spec["velocities"])
        for layer, v in enumerate(spec["velocities"]):
            x, peak = cut[(k, v)]
            # The loudest layer of the key peaks at -1 dBFS; softer ones keep their own colour
            # and are held within a musical distance below it.
            gain = max(PEAK * peak / loudest, floors[layer]) / peak
            x = x * gain
            if spec["loop"]:
                y, loop_start = make_loop(x, spec["hold"])
                y = fade_edges(y, False)
            else:
                y = fade_edges(x[:decayed_end(x, spec["hold"], spec["tail"])], True)
                loop_start = None
            file_name = "%s_%s_v%d.wav" % (spec["name"].replace(" ", ""), note_name(k), v)
            write_wav(os.path.join(folder, "Samples", file_name), y)
            zones.append(dict(key=k, lo=lo, hi=hi, vel=velocity_bounds[layer], file=file_name, frames=len(y),
                              loop_start=loop_start, audio=y, velocity=v))

    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "",
             "<INSTRUMENT name=%s description=%s primaryTag=%s secondaryTag=%s uuid=%s>"
             % (quote(spec["name"]), quote(spec["description"]), quote(spec["primary"]), quote(spec["secondary"]), quote(uuid)),
             "  <GROUPS>", '    <GROUP seqMode="round_robin" seqPosition="1" name="Main">']
    for z in zones:
        loop = ""
        if z["loop_start"] is not None:
            loop = ' loopEnabled="1" loopStart="%s" loopEnd="1.0"' % fraction(z["loop_start"], z["frames"])
        lines.append('      <SAMPLE sampleUuid="%s" path=%s rootNote="%d" loNote="%d" hiNote="%d" loVel="%d" hiVel="%d"'
                     ' start="0.0" end="1.0"%s/>'
                     % (uuid_of(uuid, z["file"]), quote("Samples/" + z["file"]), z["key"], z["lo"], z["hi"], z["vel"][0],
                        z["vel"][1], loop))
    lines += ["    </GROUP>", "  </GROUPS>", "</INSTRUMENT>", ""]
    with open(os.path.join(folder, "mapping.xml"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))

    # The preview: the middle layer of the zone that holds middle C.
    middle = [z for z in zones if z["lo"] <= 60 <= z["hi"]]
    write_aiff(os.path.join(folder, "preview.aif"), middle[len(middle) // 2]["audio"])
    with open(os.path.join(folder, "instrument.svg"), "w", encoding="utf-8") as f:
        f.write(picture(spec["name"], spec["hue"], uuid))
    return dict(name=spec["name"], primary=spec["primary"], secondary=spec["secondary"], uuid=uuid, zones=len(zones))


def build_samples(soundfont, scratch, out_root):
    notes = [(s["note"], 100, s["hold"], s["tail"], s["program"]) for s in SINGLE_SAMPLES]
    audio, starts = render(soundfont, notes, scratch, "singles")
    folder = os.path.join(out_root, "Samples", "Factory")
    os.makedirs(folder, exist_ok=True)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", "<FACTORY_SAMPLES>"]
    for spec, start in zip(SINGLE_SAMPLES, starts):
        x, peak = cut_note(audio, start, spec["hold"], spec["tail"])
        x = x * (PEAK / peak)
        loop = ""
        if spec["loop"]:
            y, loop_start = make_loop(x, spec["hold"])
            y = fade_edges(y, False)
            loop = ' loopEnabled="1" loopStart="%s" loopEnd="1.0"' % fraction(loop_start, len(y))
        else:
            y = fade_edges(x[:decayed_end(x, spec["hold"], spec["tail"])], True)
        file_name = spec["name"].replace(" ", "") + ".wav"
        write_wav(os.path.join(folder, file_name), y)
        hz = 440.0 * 2 ** ((spec["note"] - 69) / 12)
        lines.append("  <SAMPLE uuid=%s name=%s file=%s rootNote=\"%d\" pitch=\"%.4f\" primaryTag=%s%s/>"
                     % (quote(uuid_of("orvelle factory sample", spec["name"])), quote(spec["name"]),
                        quote("Factory/" + file_name), spec["note"], hz, quote(spec["tag"]), loop))
    lines += ["</FACTORY_SAMPLES>", ""]
    with open(os.path.join(out_root, "Samples", "samples.xml"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("content")
    parser.add_argument("--soundfont", default=DEFAULT_SOUNDFONT)
    parser.add_argument("--jobs", type=int, default=3)
    args = parser.parse_args()

    if not os.path.isfile(args.soundfont):
        sys.exit("render-instruments: no soundfont at " + args.soundfont)

    content = os.path.abspath(args.content)
    os.makedirs(content, exist_ok=True)
    staging = tempfile.mkdtemp(prefix=".instruments-", dir=content)
    scratch = tempfile.mkdtemp(prefix="orvelle-render-")
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            jobs = [pool.submit(build_instrument, spec, args.soundfont, scratch, staging) for spec in INSTRUMENTS]
            jobs.append(pool.submit(build_samples, args.soundfont, scratch, staging))
            made = [job.result() for job in jobs[:-1]]
            jobs[-1].result()

        lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", "<FACTORY_INSTRUMENTS>"]
        for m in made:
            lines.append("  <INSTRUMENT name=%s primaryTag=%s secondaryTag=%s uuid=%s/>"
                         % (quote(m["name"]), quote(m["primary"]), quote(m["secondary"]), quote(m["uuid"])))
        lines += ["</FACTORY_INSTRUMENTS>", ""]
        with open(os.path.join(staging, "Instruments", "factory.xml"), "w", encoding="utf-8") as f:
            f.write("\n".join(lines))

        for part in ("Instruments", "Samples"):
            target = os.path.join(content, part)
            if os.path.exists(target):
                shutil.rmtree(target)
            os.rename(os.path.join(staging, part), target)
        for m in made:
            print("render-instruments: %s (%d samples)" % (m["name"], m["zones"]))
    finally:
        shutil.rmtree(staging, ignore_errors=True)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
