"""Tonewheel organ renders through setBfree's LV2 instrument (Debian package setbfree), played
offline by lv2render.c (a small LV2 host built on first use: gcc and lv2-dev).

A piece draws one of setBfree's own drawbar programs (its default program list: 16' to 1'
registrations, some with percussion, vibrato and overdrive), now and then a reverb program and
percussion switched on or off, and plays every label as a key: keys of the upper manual's compass
(36 to 96) on the upper manual, lower keys on the pedals, which sound at their key. The labels stay
the keys played, as an organ's score has them: the drawbars' octaves, twelfths and mixtures are
the partials that must not come out as notes.

  render(labels, seconds, rng, rate)   mono float render of [(pitch, start s, end s, velocity)]
  tonewheel.py                         checks keys across the compass sound at their pitch in time
"""

import os
import subprocess
import tempfile

import numpy as np

PLUGIN_BUNDLE = "/usr/lib/lv2/b_synth"
PLUGIN_URI = "http://gareus.org/oss/lv2/b_synth"
HERE = os.path.dirname(os.path.abspath(__file__))
# setBfree's default programs that set drawbars (its program n is MIDI program n - 1); the
# "Silence" program and those that only switch effects are left out.
DRAWBAR_PROGRAMS = [n for n in list(range(1, 27)) + list(range(100, 111)) if n != 22]
REVERB_PROGRAMS = [27, 28, 29, 30, 31]          # reverb mix 0 to 0.5
PERCUSSION_PROGRAMS = [32, 33]                  # off, on
UPPER_LOWEST, UPPER_HIGHEST = 36, 96
UPPER_CHANNEL, PEDAL_CHANNEL = 0, 2


def host_program():
    """The LV2 host, compiled from lv2render.c into $TONEWHEEL_HOST_DIR (or a folder beside the
    temporary files) when it is not there yet."""
    folder = os.environ.get("TONEWHEEL_HOST_DIR", os.path.join(tempfile.gettempdir(), "orvelle-tonewheel"))
    program = os.path.join(folder, "lv2render")
    source = os.path.join(HERE, "lv2render.c")
    if not os.path.exists(program) or os.path.getmtime(program) < os.path.getmtime(source):
        os.makedirs(folder, exist_ok=True)
        partial = program + ".%d.partial" % os.getpid()
        subprocess.run(["gcc", "-O2", source, "-ldl", "-o", partial], check=True)
        os.replace(partial, program)
    return program


def events(labels, rng, sample_rate):
    """Lines "frame status data1 data2" for the host: the programs at frame 0, then every label's
    key down and up (offs before ons on the same frame, so a repeated key speaks again)."""
    programs = [rng.choice(DRAWBAR_PROGRAMS)]
    if rng.random() < 0.5:
        programs.append(rng.choice(REVERB_PROGRAMS))
    if rng.random() < 0.3:
        programs.append(rng.choice(PERCUSSION_PROGRAMS))
    out = [(0, 0, 0xC0 | UPPER_CHANNEL, n - 1, 0) for n in programs]
    for pitch, start, end, _ in labels:
        pitch = int(pitch)
        if pitch > UPPER_HIGHEST:
            continue
        channel = UPPER_CHANNEL if pitch >= UPPER_LOWEST else PEDAL_CHANNEL
        on, off = int(round(start * sample_rate)), int(round(end * sample_rate))
        out.append((on, 1, 0x90 | channel, pitch, 100))
        out.append((max(off, on + 1), 0, 0x80 | channel, pitch, 0))
    out.sort(key=lambda e: (e[0], e[1]))
    return "".join("%d %d %d %d\n" % (f, s, a, b) for f, _, s, a, b in out), programs


def play(text, sample_rate, frames):
    """The instrument's left channel for frames frames of the host's event lines."""
    done = subprocess.run([host_program(), os.path.join(PLUGIN_BUNDLE, "b_synth.so"), PLUGIN_BUNDLE, PLUGIN_URI,
                           str(sample_rate), str(frames)], input=text.encode(), capture_output=True, check=True)
    x = np.frombuffer(done.stdout, dtype=np.float32)
    if len(x) != frames or not np.isfinite(x).all():
        raise RuntimeError("the tonewheel host wrote %d of %d frames" % (len(x), frames))
    return x.copy()


def render(labels, seconds_total, rng, sample_rate):
    """Mono float render of [(pitch, start s, end s, velocity)] (an organ has no velocity)."""
    text, _ = events(labels, rng, sample_rate)
    return play(text, sample_rate, int((seconds_total + 3.0) * sample_rate))


def check(sample_rate=22050):
    """Keys across both compasses with the 8' drawbar alone: each must put its strongest partial
    at its own pitch and speak within 2 ms before and 10 ms after its label (the instrument starts keys on its own blocks). Returns the problems found."""
    import random
    problems = []
    for key in (28, 40, 48, 60, 72, 84, 96):
        rng = random.Random(key)
        text, _ = events([(key, 0.5, 2.0, 100)], rng, sample_rate)
        lines = [l for l in text.splitlines() if not l.startswith("0 192")]
        text = "0 192 22 0\n" + "\n".join(lines) + "\n"        # setBfree's "8' solo"
        x = play(text, sample_rate, int(3.0 * sample_rate))
        s = x[int(1.0 * sample_rate):int(1.0 * sample_rate) + 16384]
        spectrum = np.abs(np.fft.rfft(s * np.hanning(len(s))))
        hz = np.fft.rfftfreq(len(s), 1.0 / sample_rate)
        heard = 69 + 12 * np.log2(max(hz[int(np.argmax(spectrum))], 1.0) / 440.0)
        speaks = (np.flatnonzero(np.abs(x) > 0.05 * np.abs(x).max())[0] / sample_rate) - 0.5
        # The pedals' own registration adds an octave above the key; either may lead.
        if min(abs(heard - key), abs(heard - key - 12)) > 0.3 or not -0.002 <= speaks < 0.01:
            problems.append("key %d: strongest at %.2f, speaks at %.1f ms" % (key, heard, 1000 * speaks))
    return problems


if __name__ == "__main__":
    import sys
    found = check()
    print("\n".join(found) or "every key sounds at its pitch from its label on")
    sys.exit(1 if found else 0)
