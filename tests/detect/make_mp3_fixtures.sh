#!/bin/bash
# Writes the MP3 fixtures of the chord-detection tests with Debian's lame and records what
# Debian's mpg123 makes of each file, as the independent reference.
#
# Usage: make_mp3_fixtures.sh <output folder>
# Manifest lines: <file> <channels> <rate> <mpg123 frames> <mpg123 sample values after delay and padding>
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"

tone() { # tone <file> <channels> <rate> <seconds>
    /usr/bin/python3 - "$@" <<'PY'
import math, struct, sys, wave
name, channels, rate, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
w = wave.open(name, 'wb')
w.setnchannels(channels); w.setsampwidth(2); w.setframerate(rate)
frames = []
for i in range(int(rate * seconds)):
    t = i / rate
    left = int(9000 * math.sin(2 * math.pi * 440 * t) + 3000 * math.sin(2 * math.pi * 1250 * t))
    right = int(9000 * math.sin(2 * math.pi * 330 * t + 0.5))
    frames.append(struct.pack('<h', left) if channels == 1 else struct.pack('<hh', left, right))
w.writeframes(b''.join(frames))
w.close()
PY
}

encode() { # encode <name> <wav> <lame options...>
    local name="$1" wav="$2"; shift 2
    lame --quiet "$@" "$wav" "$name"
}

tone stereo44.wav 2 44100 1.5
tone stereo48.wav 2 48000 1.0
tone mono32.wav 1 32000 1.2
tone stereo22.wav 2 22050 1.0
tone mono16.wav 1 16000 1.0
tone mono8.wav 1 8000 1.0
tone stereo11.wav 2 11025 1.0

encode cbr_stereo_44k.mp3 stereo44.wav -b 128 --cbr -m s
encode cbr_joint_48k.mp3 stereo48.wav -b 192 --cbr -m j
encode cbr_notag_44k.mp3 stereo44.wav -b 160 --cbr -t
encode vbr_mono_32k.mp3 mono32.wav -V 4 -m m
encode vbr_joint_44k.mp3 stereo44.wav -V 2 -m j
encode mpeg2_stereo_22k.mp3 stereo22.wav -b 64 -m j
encode mpeg2_mono_16k.mp3 mono16.wav -V 5 -m m
encode mpeg25_mono_8k.mp3 mono8.wav -b 16 -m m
encode mpeg25_stereo_11k.mp3 stereo11.wav -V 6
encode id3v2_44k.mp3 stereo44.wav -b 128 --add-id3v2 --pad-id3v2 --tt "A title" --ta "An artist"
encode id3v1_44k.mp3 stereo44.wav -b 128 --id3v1-only --tt "A title"
cp cbr_stereo_44k.mp3 SHOUT.MP3

: > manifest.txt
for f in *.mp3 SHOUT.MP3; do
    info=$(mpg123 -t -v "$f" 2>&1 | tr '\r' '\n')
    frames=$(printf '%s\n' "$info" | grep -o '^> [0-9]*+[0-9]*' | tail -1 | sed 's/^> //' | awk -F+ '{print $1+$2}')
    channels=$(printf '%s\n' "$info" | grep -q 'L III .* mono' && echo 1 || echo 2)
    rate=$(printf '%s\n' "$info" | grep -o 'L III [a-z0-9]* [0-9]*' | head -1 | awk '{print $4}')
    values=$(( $(mpg123 -q -s "$f" 2>/dev/null | wc -c) / 2 ))
    echo "$f $channels $rate $frames $values" >> manifest.txt
done
rm -f ./*.wav
