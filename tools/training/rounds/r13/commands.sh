#!/usr/bin/env bash
# Round 13: do the first steps of a fresh optimiser cost the near recall, or their learning rate?
# Round 12 saw the near recall fall within the first 250 steps (0.632 -> 0.603) of a fine-tune
# from round 3 at nearly the full rate. This round is round 12's with one change: the learning
# rate is warmed up from zero (train.py --warmup 250: it rises linearly from 0 to 5e-5 over the
# first 250 steps, then the cosine runs over the 1250 steps left). From round 3's documents
# (rounds/r3, the shipped ones, with a fresh optimiser) on round 3's own training pieces and
# draws ($DATA/r11/mix, which rounds/r11/commands.sh made: seeds 0-719, 20000-20179, 30000-30479
# and 40000-40699, 2080 pieces; piano and guitar drawn 1.5 times as often, strings 1.2), round
# 3's loss weights (ghosts 4, onsets inside held notes 4, played harmonics 2, a chord's bass 3),
# peak learning rate 5e-5, a new seed (53), 1500 steps, the documents kept every 250 steps.
#
# Why a warm-up of 250 steps (and not 300), chosen before training: 250 is the span in which
# round 12 lost the recall and the interval at which the documents are kept, so the first kept
# length (step 250) stands exactly where the warm-up ends, at the peak rate, and tells directly
# whether the same 250 steps taken gently keep what round 12's lost (its step 250: near recall
# 0.603); with 300 the first kept length would sit inside the warm-up and compare with nothing.
#
# The lengths 250, 500, 750, 1000, 1250 and 1500 are each calibrated by the "chords" measure on
# the 120 validation pieces nearest the held-out source (validate.py --calibrate chords, which
# reads the validation split only) and one of them is chosen by those near validation figures
# alone, by round 12's rule, written here before any of them was known:
#   1. only lengths whose near note F1 (validate.py, three decimals) is at least round 3's 0.529;
#   2. among those, the lengths naming at least round 3's 82.6 % of the near chord regions right
#      if there is any, else all of step 1's;
#   3. of these, the highest near note recall; a tie (three decimals) to the most near regions
#      named right, then to the shorter length;
#   if no length passes step 1, the one of the highest near note F1 (a tie, three decimals, to the
#   highest near recall, then to the shorter length).
# Only the chosen length is measured on the held-out source, once, after its documents and the
# validation figures of every length were committed.
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training

# The data is round r11's as it stands ($DATA/r11/mix, $DATA/validation, $DATA/test,
# $DATA/measure-freepats: rounds/r11/commands.sh; $DATA/r12/near, the folder of links to the 120
# near validation pieces: rounds/r12/commands.sh). The build (detect_files, orvelle_render,
# test_detect; about a minute from the shared cache) ran before training.
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files orvelle_render test_detect)
/usr/bin/python3 -m unittest test_schedule test_calibration
mkdir -p "$DATA/r13" "$DATA/logs"
