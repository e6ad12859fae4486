#!/bin/bash
# Writes the MP3 fixtures of the decoder tests: Layer III files by Debian's lame, Layer II files
# by Debian's twolame and Layer I files by a small encoder of our own below, and records what
# Debian's mpg123 makes of each file, as the independent reference.
#
# Usage: make_mp3_fixtures.sh <output folder>
# manifest.txt lines (lame files): <file> <channels> <rate> <mpg123 frames> <mpg123 sample values
# after delay and padding>. decoded.txt lines (every file): <file> <layer> <channels> <rate>
# <reference>: "mpg123", whose 16-bit samples of the file are in <file>.pcm, or the WAV file the
# encoder was given.
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"
find . -maxdepth 1 -type f -delete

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

hits() { # hits <file>: stereo 44.1 kHz, a tone with sharp noise bursts every quarter second
    /usr/bin/python3 - "$1" <<'PY'
import math, random, struct, sys, wave
random.seed(7)
w = wave.open(sys.argv[1], 'wb')
w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
frames = []
for i in range(44100):
    t = i / 44100
    since = (i % 11025) / 44100
    burst = 14000 * math.exp(-since * 60) * (random.random() * 2 - 1)
    left = int(6000 * math.sin(2 * math.pi * 220 * t) + burst)
    right = int(6000 * math.sin(2 * math.pi * 277 * t) - burst * 0.7)
    frames.append(struct.pack('<hh', left, right))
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
tone stereo32.wav 2 32000 1.0
hits hits44.wav

encode cbr_stereo_44k.mp3 stereo44.wav -b 128 --cbr -m s
encode cbr_joint_48k.mp3 stereo48.wav -b 192 --cbr -m j
encode hits_joint_44k.mp3 hits44.wav -b 160 -m j                         # attacks: short blocks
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

# Layer II: the four MPEG-1 allocation tables (by bit rate per channel and sampling rate), the
# low-rate table, joint stereo (shared subbands above the bound), CRC, VBR and free format.
twolame --quiet -b 128 -m s stereo44.wav l2_stereo_44k_128.mp2            # 64 kbit/s per channel
twolame --quiet -b 192 -m j -p stereo44.wav l2_joint_44k_192_crc.mp2      # 96 per channel, CRC
twolame --quiet -b 64 -m s stereo48.wav l2_stereo_48k_64.mp2              # 32 per channel at 48 kHz
twolame --quiet -b 96 -m m mono32.wav l2_mono_32k_96.mp2
twolame --quiet -b 64 -m j stereo32.wav l2_joint_32k_64.mp2               # 32 per channel at 32 kHz
twolame --quiet -b 64 -m j stereo22.wav l2_joint_22k_64.mp2               # MPEG-2
twolame --quiet -v -m j stereo48.wav l2_vbr_48k.mp2
twolame --quiet --freeformat -b 200 -m s stereo44.wav l2_free_44k.mp2

# Layer I: no Debian encoder writes it, so this one does, from subband samples of its own:
# every allocation from 2 to 15 bits, stereo, joint stereo and mono, padded 44.1 kHz frames.
/usr/bin/python3 - <<'PY'
import math, struct

def layer1(name, rate, kbps, mode, bound_code, frames):
    rate_index = {44100: 0, 48000: 1, 32000: 2}[rate]
    bitrate_index = [0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448].index(kbps)
    nch = 1 if mode == 3 else 2
    bound = 4 * (bound_code + 1) if mode == 1 else 32
    out = bytearray()
    rest = 0
    t = 0
    for f in range(frames):
        slots, fraction = divmod(12 * kbps * 1000, rate)
        rest += fraction
        padding = 1 if rest >= rate else 0
        rest -= padding * rate
        length = 4 * (slots + padding)
        bits = []
        def put(value, n):
            for i in range(n - 1, -1, -1):
                bits.append((value >> i) & 1)
        put(0xFFF, 12); put(1, 1); put(3, 2); put(1, 1)
        put(bitrate_index, 4); put(rate_index, 2); put(padding, 1); put(0, 1)
        put(mode, 2); put(bound_code, 2); put(0, 4)
        # Subband sb carries allocation 1 + sb % 14 in channel 0, 14 - sb % 14 in channel 1, for
        # the lowest 12 subbands; the samples are slow sines of the subband time.
        alloc = [[(1 + sb % 14 if c == 0 else 14 - sb % 14) if sb < 12 else 0 for sb in range(32)] for c in range(2)]
        for sb in range(bound, 32):
            alloc[1][sb] = alloc[0][sb]
        samples = [[[0.8 * math.sin(2 * math.pi * (0.011 * (sb + 1) + 0.004 * c) * (t + s) + sb + c)
                     for s in range(12)] for sb in range(32)] for c in range(2)]
        for sb in range(bound, 32):
            samples[1][sb] = samples[0][sb]
        for sb in range(32):
            for c in range(nch if sb < bound else 1):
                put(alloc[c][sb], 4)
        scale = [[0] * 32 for _ in range(2)]
        for sb in range(32):
            for c in range(nch):
                if alloc[c][sb]:
                    peak = max(abs(v) for v in samples[c][sb])
                    index = 0
                    while index < 62 and 2.0 ** (1 - (index + 1) / 3) >= peak:
                        index += 1
                    scale[c][sb] = index
                    put(index, 6)
        for s in range(12):
            for sb in range(32):
                for c in range(nch if sb < bound else 1):
                    a = alloc[c][sb]
                    if not a:
                        continue
                    nb = a + 1
                    levels = (1 << nb) - 1
                    x = samples[c][sb][s] / 2.0 ** (1 - scale[c][sb] / 3)
                    code = int(round((x * levels + levels - 1) / 2))
                    put(max(0, min(levels - 1, code)), nb)
        t += 12
        while len(bits) < 8 * length:
            bits.append(0)
        for i in range(0, len(bits), 8):
            out.append(int(''.join(map(str, bits[i:i + 8])), 2))
    open(name, 'wb').write(out)

layer1('l1_stereo_44k.mp1', 44100, 384, 0, 0, 120)
layer1('l1_joint_48k.mp1', 48000, 320, 1, 1, 120)
layer1('l1_mono_32k.mp1', 32000, 192, 3, 0, 80)
PY

# Layer III intensity stereo (with and without mid/side; MPEG-1, MPEG-2 and MPEG-2.5) and mixed
# blocks, which lame never writes: frames of our own whose granules cycle through normal,
# short, mixed, start and stop blocks, with random scale factors (the right channel's are
# intensity positions, 7 or the largest value being illegal) and count1 quadruples of table B
# only (the left channel up to line 320, the right up to 64, so intensity covers the rest).
/usr/bin/python3 - <<'PY'
import random

RATES = {44100: (1, 0), 48000: (1, 1), 32000: (1, 2), 22050: (2, 0), 24000: (2, 1), 16000: (2, 2), 11025: (25, 0), 12000: (25, 1), 8000: (25, 2)}
BITRATES1 = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
BITRATES2 = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]
SLEN1 = [0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4]
SLEN2 = [0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3]

class Bits:
    def __init__(self): self.b = []
    def put(self, v, n):
        for i in range(n - 1, -1, -1): self.b.append((v >> i) & 1)

def layer3(name, rate, kbps, mode_ext, frames, seed, mixed_blocks=True):
    rnd = random.Random(seed)
    version, rate_index = RATES[rate]
    mpeg1 = version == 1
    granules = 2 if mpeg1 else 1
    br_index = (BITRATES1 if mpeg1 else BITRATES2).index(kbps)
    per_frame = (144 if mpeg1 else 72) * kbps * 1000
    out = bytearray()
    rest = 0
    kinds = [(0, 0), (2, 0), (2, 1), (1, 0), (3, 0)] if mixed_blocks else [(0, 0), (2, 0), (1, 0), (3, 0)]
    k = 0
    for f in range(frames):
        slots, frac = divmod(per_frame, rate)
        rest += frac
        padding = 1 if rest >= rate else 0
        rest -= padding * rate
        length = slots + padding
        side = Bits(); main = Bits()
        side.put(0x7FF, 11); side.put({1: 3, 2: 2, 25: 0}[version], 2); side.put(1, 2); side.put(1, 1)
        side.put(br_index, 4); side.put(rate_index, 2); side.put(padding, 1); side.put(0, 1)
        side.put(1, 2); side.put(mode_ext, 2); side.put(0, 4)
        side.put(0, 9 if mpeg1 else 8)                  # main_data_begin
        side.put(0, 3 if mpeg1 else 2)                  # private bits
        if mpeg1: side.put(0, 8)                        # scfsi
        for g in range(granules):
            block_type, mixed = kinds[k % len(kinds)]; k += 1
            for ch in range(2):
                intensity_right = ch == 1 and (mode_ext & 1)
                sf = Bits()
                if mpeg1:
                    sfc = 13 if intensity_right else 9
                    s1, s2 = SLEN1[sfc], SLEN2[sfc]
                    if block_type == 2:
                        bands = ([(s1, 1)] * 8 + [(s1, 3)] * 3 if mixed else [(s1, 3)] * 6) + [(s2, 3)] * 6
                    else:
                        bands = [(s1, 1)] * 11 + [(s2, 1)] * 10
                    for slen, n in bands:
                        for _ in range(n): sf.put(rnd.randrange(1 << slen), slen)
                else:
                    kind = (2 if mixed else 1) if block_type == 2 else 0
                    if intensity_right:
                        sfc = 2 * 129 + rnd.randrange(2)    # slen 3, 3, 3, 0 and the intensity scale
                        slen = [3, 3, 3, 0]
                        counts = [[7, 7, 7, 0], [12, 12, 12, 0], [6, 15, 12, 0]][kind]
                    else:
                        sfc = ((2 * 5 + 1) << 4) | (2 << 2) | 1   # slen 2, 1, 2, 1
                        slen = [2, 1, 2, 1]
                        counts = [[6, 5, 5, 5], [9, 9, 9, 9], [6, 9, 9, 9]][kind]
                    for p in range(4):
                        for _ in range(counts[p]): sf.put(rnd.randrange(1 << slen[p]), slen[p])
                # count1 quadruples of table B: the left channel up to line 320, the right up to 64
                top = 320 if ch == 0 else 64
                huff = Bits()
                for q in range(top // 4):
                    vals = [rnd.choice([0, 0, 0, 1, -1]) for _ in range(4)]
                    code = sum((1 << (3 - i)) for i in range(4) if vals[i])
                    huff.put(15 - code, 4)
                    for v in vals:
                        if v: huff.put(1 if v < 0 else 0, 1)
                part23 = len(sf.b) + len(huff.b)
                side.put(part23, 12); side.put(0, 9); side.put(188 if ch == 0 else 186, 8)
                side.put(sfc, 4 if mpeg1 else 9)
                if block_type:
                    side.put(1, 1); side.put(block_type, 2); side.put(mixed, 1); side.put(0, 10); side.put(0, 9)
                else:
                    side.put(0, 1); side.put(0, 15); side.put(0, 4); side.put(0, 3)
                if mpeg1: side.put(0, 1)                 # preflag
                side.put(0, 1); side.put(1, 1)          # scalefac_scale, count1 table B
                main.b += sf.b + huff.b
        bits = side.b + main.b
        assert len(bits) <= 8 * length, (len(bits), length)
        bits += [0] * (8 * length - len(bits))
        for i in range(0, len(bits), 8):
            out.append(int(''.join(map(str, bits[i:i + 8])), 2))
    open(name, 'wb').write(out)

# mpg123 1.31.2 applies the long-band intensity step over 8 long bands of a mixed block at the
# low rates, where the block has 6, so lines 36-53 (at 22.05 kHz) get it twice; and it takes 2
# long subbands for mixed blocks at 8 kHz, where the band tables give 4. Intensity stereo at the
# low rates is therefore compared without mixed blocks, and 8 kHz without them at all.
layer3('l3_intensity_44k.mp3', 44100, 128, 1, 40, 1)
layer3('l3_intensity_ms_48k.mp3', 48000, 128, 3, 40, 2)
layer3('l3_intensity_22k.mp3', 22050, 64, 1, 60, 3, False)
layer3('l3_intensity_ms_16k.mp3', 16000, 64, 3, 60, 4, False)
layer3('l3_intensity_ms_11k.mp3', 11025, 64, 3, 60, 5, False)
layer3('l3_mixed_ms_22k.mp3', 22050, 64, 2, 60, 6)
layer3('l3_mixed_12k.mp3', 12000, 64, 2, 60, 7)
layer3('l3_blocks_ms_8k.mp3', 8000, 64, 2, 60, 8, False)
PY

: > manifest.txt
for f in *.mp3 SHOUT.MP3; do
    case "$f" in l3_*) continue ;; esac
    info=$(mpg123 -t -v "$f" 2>&1 | tr '\r' '\n')
    frames=$(printf '%s\n' "$info" | grep -o '^> [0-9]*+[0-9]*' | tail -1 | sed 's/^> //' | awk -F+ '{print $1+$2}')
    channels=$(printf '%s\n' "$info" | grep -q 'L III .* mono' && echo 1 || echo 2)
    rate=$(printf '%s\n' "$info" | grep -o 'L III [a-z0-9]* [0-9]*' | head -1 | awk '{print $4}')
    values=$(( $(mpg123 -q -s "$f" 2>/dev/null | wc -c) / 2 ))
    echo "$f $channels $rate $frames $values" >> manifest.txt
done

: > decoded.txt
for f in *.mp3 *.mp2 *.mp1; do
    [ -f "$f" ] || continue
    mpg123 -q -s "$f" > "$f.pcm" 2>/dev/null
    info=$(mpg123 -t -v -n 1 "$f" 2>&1 | tr '\r' '\n' | grep '^MPEG [0-9.]* L I' | head -1)
    layer=$(printf '%s\n' "$info" | awk '{print length($4)}')
    rate=$(printf '%s\n' "$info" | awk '{print $6}')
    channels=$(printf '%s\n' "$info" | awk '{print ($7 == "mono") ? 1 : 2}')
    # mpg123 1.31.2 takes the wrong Layer II allocation table for free-format frames and decodes
    # twolame's free-format file to noise; that file is checked against its source instead.
    reference=mpg123
    [ "$f" = l2_free_44k.mp2 ] && reference=stereo44.wav
    echo "$f $layer $channels $rate $reference" >> decoded.txt
done
find . -name '*.wav' ! -name stereo44.wav -delete
