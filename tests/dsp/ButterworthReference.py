#!/usr/bin/python3
"""Prints the reference coefficients of ButterworthFilterTest.cpp.

Run once with Debian's python3-scipy (apt-get install python3-scipy); the output was pasted
into the test's table, so the test itself needs no Python. scipy designs the digital filter
with the bilinear transform and a prewarped cutoff, independently of our own code.
"""
from scipy import signal

rows = [
    (44100, 1000, "lowpass"), (44100, 1000, "highpass"),
    (48000, 6, "highpass"), (48000, 20000, "lowpass"),
    (96000, 20000, "lowpass"), (44100, 150, "highpass"),
    (22050, 5000, "lowpass"), (32000, 14400, "lowpass"),
    (32000, 14400, "highpass"), (88200, 40, "lowpass"),
]

for fs, fc, kind in rows:
    b, a = signal.butter(2, fc, btype=kind, fs=fs)
    b = b / a[0]
    a = a / a[0]
    print('    { %d, %d, %s, { %.17g, %.17g, %.17g, %.17g, %.17g } },'
          % (fs, fc, "lowPass" if kind == "lowpass" else "highPass", b[0], b[1], b[2], a[1], a[2]))
