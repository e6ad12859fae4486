#!/usr/bin/env bash
# Round 14: do lighter negative weights keep the near recall that every fine-tune of round 3 has
# lost? Rounds 12 and 13 fine-tuned round 3 on its own pieces with round 3's loss weights and the
# near note recall fell from 0.632 to about 0.60-0.61 within the first 250 steps, with a warm-up
# or without. This round is round 13's with one change, the ghost weight: from round 3's documents
# (rounds/r3, the shipped ones, with a fresh optimiser) on round 3's own training pieces and
# draws ($DATA/r11/mix, which rounds/r11/commands.sh made: seeds 0-719, 20000-20179, 30000-30479
# and 40000-40699, 2080 pieces; piano and guitar drawn 1.5 times as often, strings 1.2), peak
# learning rate 5e-5 warmed up from zero over 250 steps (train.py --warmup 250), a new seed (54),
# 1500 steps, the documents kept every 250 steps.
#
# The loss weights, chosen before training from what each multiplies in train.loss_of:
#   --ghost-weight 2 (round 3: 4). It multiplies only negatives: the cells an octave, a twelfth or
#     two octaves above a sounding note or an octave below it that are no note themselves, in the
#     note output and in the onset output alike. These are the negatives that sit where a chord's
#     own notes put energy, so they are the ones that teach the networks to doubt a played note's
#     neighbours; halving them is the lighter negative side this round tests.
#   --held-weight 4 (kept as round 3's). It multiplies two things at once: the onset negatives
#     inside a held note AND every note-activity positive (note_weight = 1 + (held - 1) * note_t
#     on the note output). Lowering it would not only lighten a negative but halve the weight of
#     the note output's positives against its plain negatives (4:1 to 2:1), leaning the note
#     output further towards the negatives, the opposite of what this round tests; the two cannot
#     be parted without a new option, and this round changes the weights only. So it stays 4.
#   --harmonic-weight 2 and --bass-weight 3 (kept): they multiply positives (played notes at a
#     harmonic of another, a chord's lowest note), not negatives.
# With ghosts at 2 the note output's ghost cells weigh 2 against its positives' 4 (round 3: 4 to
# 4), the onset output's 2 against the onset positives (round 3: 4).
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
# test_detect) ran beside the reading of the pieces.
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files orvelle_render test_detect)
mkdir -p "$DATA/r14" "$DATA/logs"

# Training, 6 threads at nice 5: a fixed 1500 steps, the first 250 of them warming the rate up
# from zero, then the cosine over the 1250 left; the documents written every 250 steps into
# $DATA/r14/weights/step-<step>.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 nice -n 5 ./train.py --data "$DATA/r11/mix" --out "$DATA/r14/weights" \
    --start-from rounds/r3 --steps 1500 --warmup 250 --keep-every 250 \
    --lr 5e-5 --ghost-weight 2 --held-weight 4 --harmonic-weight 2 --bass-weight 3 \
    --seed 54 --checkpoint "$DATA/r14/training.pt" \
    --family-weight piano=1.5 --family-weight guitar=1.5 --family-weight strings=1.2 \
    --calibrate-by chords --threads 6 --jobs 6 2> "$DATA/logs/r14-train.log" &
training=$!
