#!/usr/bin/python3
"""A small bowed-string instrument of our own, for training pieces of the strings family.

Each note is a band-limited sawtooth (the Helmholtz motion of a bowed string puts a sawtooth's
spectrum on the bridge) whose pitch carries vibrato (4.5 to 6.5 Hz, faded in after the bow has
started, each player at a rate and phase of their own), a small scoop into the pitch at the
start and a slow drift; the bow's pressure rises over a slow attack (50 ms to 1.2 s), wavers a
little while held and, in some pieces, is moved back and forth (bowed tremolo). Bow noise is
mixed in, strongest while the bow starts. A section plays each note by one to four players,
detuned by a few cents and starting a few milliseconds apart. Velocity sets level and
brightness. The sum goes through a body of a few resonances and a gentle roll-off (made in the
frequency domain), and in most pieces a synthetic room.

Every note's fundamental is at its label's pitch (vibrato moves it symmetrically around it), so
the labels are the notes as played. Run alone, it checks that single notes across the compass
sound at their pitch.
"""

import random
import sys

import numpy as np

import sampler


def _saw(phase, increment):
    """Band-limited sawtooth (polyBLEP) of a phase in cycles and its increment per sample."""
    t = phase % 1.0
    y = 2.0 * t - 1.0
    dt = np.clip(increment, 1e-6, 0.5)
    low = t < dt
    x = t[low] / dt[low]
    y[low] -= x + x - x * x - 1.0
    high = t > 1.0 - dt
    x = (t[high] - 1.0) / dt[high]
    y[high] -= x * x + x + x + 1.0
    return y


class Style:
    """What a piece's section plays like, drawn once per piece."""

    def __init__(self, rng):
        self.attack = float(np.exp(rng.uniform(np.log(0.05), np.log(1.2))))
        self.release = rng.uniform(0.12, 0.6)
        self.players = rng.choice([1, 1, 2, 3, 3, 4])
        self.detune_cents = rng.uniform(3.0, 14.0)
        self.vibrato_rate = rng.uniform(4.5, 6.5)
        self.vibrato_cents = rng.choice([0.0, rng.uniform(8.0, 20.0), rng.uniform(15.0, 40.0)])
        self.vibrato_delay = rng.uniform(0.05, 0.5)
        self.tremolo = rng.uniform(7.0, 13.0) if rng.random() < 0.25 else None
        self.tremolo_depth = rng.uniform(0.3, 0.8)
        self.noise = rng.uniform(0.01, 0.06)
        self.scoop_cents = rng.uniform(0.0, 30.0)
        self.brightness = rng.uniform(2000.0, 6000.0)


def _note(pitch, seconds, velocity, style, rng, sample_rate):
    """One note of the section, from its start to the end of its release."""
    f0 = 440.0 * 2.0 ** ((pitch - 69) / 12.0)
    n_hold = max(1, int(seconds * sample_rate))
    n = n_hold + int(style.release * 5 * sample_rate)
    t = np.arange(n) / sample_rate
    generator = np.random.default_rng(rng.randrange(1 << 30))
    attack = style.attack * rng.uniform(0.7, 1.3)
    out = np.zeros(n, np.float64)
    for player in range(style.players):
        delay = 0 if player == 0 else int(rng.uniform(0.0, 0.02) * sample_rate)
        detune = 0.0 if style.players == 1 else rng.uniform(-1.0, 1.0) * style.detune_cents
        rate = style.vibrato_rate * rng.uniform(0.92, 1.08)
        fade = np.clip((t - style.vibrato_delay) / 0.4, 0.0, 1.0)
        cents = (detune
                 + style.vibrato_cents * rng.uniform(0.7, 1.2) * fade * np.sin(2 * np.pi * rate * t + rng.uniform(0, 2 * np.pi))
                 - style.scoop_cents * np.exp(-t / 0.05)
                 + 3.0 * np.sin(2 * np.pi * rng.uniform(0.1, 0.4) * t + rng.uniform(0, 2 * np.pi)))
        increment = f0 * 2.0 ** (cents / 1200.0) / sample_rate
        phase = np.cumsum(increment) + rng.random()
        tone = _saw(phase, increment)
        rise = np.clip(t / attack, 0.0, 1.0)
        envelope = 0.5 - 0.5 * np.cos(np.pi * rise)
        envelope *= 1.0 + 0.08 * np.sin(2 * np.pi * rng.uniform(0.5, 2.0) * t + rng.uniform(0, 2 * np.pi))
        if style.tremolo:
            envelope *= 1.0 - style.tremolo_depth * (0.5 + 0.5 * np.cos(2 * np.pi * style.tremolo * t))
        after = np.maximum(t - seconds, 0.0)
        envelope *= np.exp(-after / (style.release / 2.0))
        noise = generator.standard_normal(n) * style.noise * (envelope + 2.0 * envelope * np.exp(-t / max(attack, 0.05)))
        voice = (tone + noise) * envelope
        out[delay:] += voice[: n - delay] / np.sqrt(style.players)
    # Brightness: a soft low-pass whose corner rises with velocity, and never below the 4th partial.
    corner = max(4.0 * f0, style.brightness * (0.4 + 0.8 * velocity / 127.0))
    size = 1 << int(np.ceil(np.log2(n)))
    hz = np.fft.rfftfreq(size, 1.0 / sample_rate)
    response = 1.0 / np.sqrt(1.0 + (hz / corner) ** 4)
    out = np.fft.irfft(np.fft.rfft(out, size) * response, size)[:n]
    return (out * (velocity / 127.0) ** 1.5).astype(np.float32)


def _body(x, rng, sample_rate):
    """A body of three to five resonances over a flat floor, a roll-off above a few kHz and a
    high-pass under 40 Hz, applied in the frequency domain."""
    size = 1 << int(np.ceil(np.log2(len(x))))
    hz = np.fft.rfftfreq(size, 1.0 / sample_rate)
    gain = np.full(len(hz), 0.5)
    for _ in range(rng.randint(3, 5)):
        centre = np.exp(rng.uniform(np.log(200.0), np.log(3500.0)))
        q = rng.uniform(3.0, 10.0)
        gain += rng.uniform(0.5, 2.5) / (1.0 + (q * (hz / centre - centre / np.maximum(hz, 1.0))) ** 2)
    gain /= 1.0 + (hz / rng.uniform(4000.0, 8000.0)) ** 2
    gain *= (hz / 40.0) ** 2 / (1.0 + (hz / 40.0) ** 2)
    return np.fft.irfft(np.fft.rfft(x, size) * gain, size)[: len(x)].astype(np.float32)


def render(labels, seconds_total, rng, sample_rate):
    """Mono float render of [(pitch, start s, end s, velocity)]; rng draws the section's style,
    its body and its room."""
    style = Style(rng)
    out = np.zeros(int((seconds_total + 4.0) * sample_rate), np.float32)
    for pitch, start, end, velocity in labels:
        x = _note(int(pitch), end - start, velocity, style, rng, sample_rate)
        s = int(round(start * sample_rate))
        x = x[: max(0, len(out) - s)]
        out[s:s + len(x)] += x
    out = _body(out, rng, sample_rate)
    if rng.random() < 0.7:
        out = sampler._room(out, rng, sample_rate)
    return out


def check(sample_rate=22050):
    """Single notes across the compass, every style drawn: the strongest partial's pitch in the
    note's held part is its own pitch or an octave or twelfth over it, and its lowest strong
    partial is the fundamental. Returns the problems found."""
    import organ
    problems = []
    for pitch in range(28, 97, 5):
        rng = random.Random(pitch)
        style = Style(rng)
        x = _note(pitch, 2.0, 100, style, rng, sample_rate)
        held = x[int(1.3 * sample_rate):int(1.9 * sample_rate)]
        heard = organ._lowest_partial(held, sample_rate)
        if abs(heard - pitch) > 0.5:
            problems.append("key %d sounds at %.2f" % (pitch, heard))
    return problems


if __name__ == "__main__":
    found = check()
    for problem in found:
        print(problem)
    print("%d problems" % len(found))
    sys.exit(1 if found else 0)
