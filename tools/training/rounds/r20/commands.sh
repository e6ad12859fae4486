#!/usr/bin/env bash
# Round 20: round 3 fine-tuned with its note positives weighted up, so the recall stays in the
# weights. Rounds 12 to 17 fine-tuned round 3 and each lost held-out note recall (0.587 to 0.612
# against its 0.644); rounds 18 and 19 showed that the output biases cannot give it back at round
# 3's near note F1 (round 17's lengths reach the recall floor only 0.006 or more below it). This
# round is round 17's fine-tune with one change, the weight of the note-activity positives: from
# round 3's documents (rounds/r3, the shipped ones, with a fresh optimiser) on round 17's pieces
# and draws ($DATA/r17/mix, which rounds/r17/commands.sh made: round 3's 2080 training pieces,
# round 4's 360 strings, 240 new organs; piano and guitar drawn 2 times as often, strings 1.2),
# peak learning rate 5e-5 warmed up from zero over 250 steps, then the cosine over the 750 left, a
# new seed (58), 1000 steps, the documents kept every 250 steps.
#
# The loss weights, chosen before training (train.loss_of, held by test_loss.py):
#   --held-weight 6 (round 3: 4). In loss_of it multiplies the note-activity positives alone
#     (note_weight = 1 + (ghost - 1) * ghosts + (held - 1) * note_t, times the harmonic and bass
#     factors; ghost cells are never note cells), and, only when --held-onset-weight is not
#     given, also the onset negatives inside a held note. The fine-tunes lost recall toward
#     precision; raising the positives 4 -> 6 (1.5 times) against the plain negatives' 1 asks the
#     note output to stay on where round 3's did and a little more, the recall the biases could
#     not buy without the F1.
#   --held-onset-weight 4: the onset negatives inside a held note (the (held_onset - 1) * note_t
#     term of the onset negatives' weight) kept at round 3's 4, so held notes split in their
#     decay (piano's largest fault) are punished as in round 3; without it they would follow the
#     held weight to 6 and the onsets of a chord's later voices would be doubted more.
#   --ghost-weight 4, --harmonic-weight 2, --bass-weight 3, --onset-weight 4 (train.py's default)
#     and the spread onset loss (the default): round 3's, kept.
#
# The lengths 250, 500, 750 and 1000 are each calibrated by the recall measure on quarter steps
# (validate.py --calibrate recall --grid-step 0.25: floor 0.632, F1 hold 0.005, note, onset, note)
# on the 120 validation pieces nearest the held-out source ($DATA/r12/near; validation seeds
# only). One is chosen by those near validation figures alone (validate.py's report, three
# decimals), by round 19's rule, written here before any of them was known. The candidates are
# the four lengths and round 3's own documents, whose calibration by the same command on the same
# pieces round 19 took (rounds/r19/commands.sh: offsets +0.25 +0.25 -0.25, near note F1 0.527,
# recall 0.637, 82.6 % of the regions; not run again):
#   1. only those whose near note F1 is at least round 3's 0.529;
#   2. among those, the ones naming at least round 3's 82.6 % of the near chord regions right if
#      there is any, else all of step 1's;
#   3. of these, the highest near note recall; a tie to the most near regions named right, then
#      to the earlier (round 3's own first, then the shorter length);
#   if none passes step 1, the one of the highest near note F1 (a tie to the highest near recall,
#   then to the earlier).
# If the chosen one is round 3's own documents, the round is round 3 itself and no held-out
# figure is taken. Otherwise only the chosen length is measured on the held-out source, once
# (evaluate.py, measure.py as round 17's commands.sh does), after its documents and the
# validation figures of every length were committed, and it ships only by the rule: more chords
# than round 3's 89, no family more than two chords down, note F1 over all at least round 3's
# 0.540. If round 19's documents ship too, the better of the two by held-out chords, then by
# note F1 over all, ships.
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training
mkdir -p "$DATA/r20" "$DATA/logs"

# Training, 6 threads at nice 5: a fixed 1000 steps, the first 250 of them warming the rate up
# from zero, then the cosine over the 750 left; the documents written every 250 steps into
# $DATA/r20/weights/step-<step>.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 nice -n 5 ./train.py --data "$DATA/r17/mix" --out "$DATA/r20/weights" \
    --start-from rounds/r3 --steps 1000 --warmup 250 --keep-every 250 \
    --lr 5e-5 --ghost-weight 4 --held-weight 6 --held-onset-weight 4 --harmonic-weight 2 --bass-weight 3 \
    --seed 58 --checkpoint "$DATA/r20/training.pt" \
    --family-weight piano=2 --family-weight guitar=2 --family-weight strings=1.2 \
    --calibrate-by recall --grid-step 0.25 --threads 6 --jobs 6 2> "$DATA/logs/r20-train.log" &
training=$!
