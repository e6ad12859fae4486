#!/usr/bin/env bash
# Round 12: does the held-out recall fall with the length of the fine-tune? From round 3's
# documents (rounds/r3, the shipped ones, with a fresh optimiser) on round 3's own training pieces
# and draws ($DATA/r11/mix, which rounds/r11/commands.sh made: seeds 0-719, 20000-20179,
# 30000-30479 and 40000-40699, 2080 pieces; piano and guitar drawn 1.5 times as often, strings
# 1.2), round 3's loss weights (ghosts 4, onsets inside held notes 4, played harmonics 2, a
# chord's bass 3), learning rate 5e-5 as rounds 10 and 11, a new seed, and far fewer steps: one
# cosine schedule of 1500 steps, the documents kept every 250 steps before any calibration
# (train.py --keep-every). The lengths 250, 500, 1000 and 1500 are each calibrated by the
# "chords" measure on the 120 validation pieces nearest the held-out source (validate.py
# --calibrate chords, which reads the validation split only) and one of them is chosen by those
# near validation figures alone, by this rule, written before any of them was known:
#   1. only lengths whose near note F1 (validate.py, three decimals) is at least round 3's 0.529;
#   2. among those, the lengths naming at least round 3's 82.6 % of the near chord regions right
#      if there is any, else all of step 1's;
#   3. of these, the highest near note recall; a tie (three decimals) to the most near regions
#      named right, then to the shorter length;
#   if no length passes step 1, the one of the highest near note F1.
# Only the chosen length is measured on the held-out source, once, after its documents and the
# validation figures of every length were committed.
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training
