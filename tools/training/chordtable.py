"""The chord types of the theory library, read from its source table (src/theory/TheoryChordTypes.cpp)."""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(os.path.dirname(os.path.dirname(HERE)), "src", "theory", "TheoryChordTypes.cpp")

_DEGREE = {1: 0, 2: 2, 3: 4, 4: 5, 5: 7, 6: 9, 7: 11}
_PERFECT = {1, 4, 5}


def interval_semitones(name):
    """'3M' -> 4, '9m' -> 13, '5d' -> 6, '11A' -> 18."""
    m = re.fullmatch(r"(\d+)([PMmAd])", name)
    if not m:
        raise ValueError("not an interval: " + name)
    number, quality = int(m.group(1)), m.group(2)
    octaves, degree = divmod(number - 1, 7)
    base = _DEGREE[degree + 1] + 12 * octaves
    if (degree + 1) in _PERFECT:
        offset = {"P": 0, "A": 1, "d": -1}[quality]
    else:
        offset = {"M": 0, "m": -1, "A": 1, "d": -2}[quality]
    return base + offset


def chord_types():
    """List of (intervals text, [semitones above the root]) in table order."""
    with open(TABLE, encoding="utf-8") as f:
        text = f.read()
    types = []
    for intervals in re.findall(r'\{ "(1P[^"]*)"', text):
        types.append((intervals, [interval_semitones(i) for i in intervals.split()]))
    return types


def quality_of(semitones):
    """The four qualities a chord symbol's root and quality are compared by (major, minor,
    diminished, augmented; suspended and power chords count as their own)."""
    s = set(x % 12 for x in semitones)
    if 4 in s:
        return "aug" if (8 in s and 7 not in s) else "maj"
    if 3 in s:
        return "dim" if (6 in s and 7 not in s) else "min"
    if 5 in s or 2 in s:
        return "sus"
    return "5"
