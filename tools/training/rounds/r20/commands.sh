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
: "${DATA:?a folder outside git}"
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
# It read its pieces in 466 s (2680 pieces, 101634 s of audio) and ran 1000 steps in 592 s (0.31
# to 1.06 s a step, the 250 steps' calibration beside it from step 250 on), 00:10 to 00:28 UTC.

# The calibrations (each validate.py holds about 4.7 GB), all on the folder of links to the 120
# near validation pieces ($DATA/r12/near): at most one beside the training, three without: 250 at
# nice 10 (3 processes, 2 threads) beside the steps, then 500 and 750 once the training is
# stopped, and 1000 as a slot frees, at nice 5 (4 processes, 3 threads). The training's own
# calibration of its step-1000 documents is stopped as soon as they are written (every length,
# 1000 too, is calibrated by validate.py from its written documents).
calibrate() {   # length, nice, processes, threads
    OMP_NUM_THREADS=$4 OPENBLAS_NUM_THREADS=$4 nice -n "$2" ./validate.py --data "$DATA/r12/near" --weights "$DATA/r20/weights/step-$1" \
        --calibrate recall --grid-step 0.25 --out "$DATA/r20/calibrated-$1" --jobs "$3" --threads "$4" \
        > "$DATA/r20/validate-$1-near.txt" 2> "$DATA/r20/calibration-$1.log"
}
until grep -q "wrote the documents of step 250" "$DATA/logs/r20-train.log"; do sleep 5; done
calibrate 250 10 3 2 &
until grep -q "wrote the documents of step 1000" "$DATA/logs/r20-train.log"; do sleep 5; done
kill "$training"; wait "$training" || true
calibrate 500 5 4 3 &
calibrate 750 5 4 3 &
wait -n
calibrate 1000 5 4 3 &
wait
# The calibrations ran 00:19 to 01:11 UTC (250 beside the steps from 00:19, at nice 10 until
# 00:35 and nice 5 after; 500 and 750 from 00:28, 23 minutes; 1000 from 00:51, 20 minutes, on a
# machine shared with another helper's builds and profiles). Near figures after calibration
# (validate.py's reports):
#   250 steps  (offsets -2.00 +3.75 +0.00) note F1 0.527, recall 0.636, 82.2 % of the regions;
#   500 steps  (-2.50 +4.00 +0.00) 0.524, 0.605, 84.5 %;
#   750 steps  (-2.50 +4.00 +0.00) 0.524, 0.617, 83.0 %;
#   1000 steps (-2.50 +4.00 +0.25) 0.521, 0.634, 80.9 %;
#   round 3's own (round 19's: +0.25 +0.25 -0.25) 0.527, 0.637, 82.6 %.
# By the rule: none reaches a near note F1 of 0.529, so the one of the highest near note F1: round
# 3's own and the 250 steps both at 0.527, the tie to the higher near recall, round 3's own (0.637
# against 0.636; to four decimals 0.5273 and 0.6371 against 0.5266 and 0.6359). The round is
# round 3 itself: no held-out figure is taken, nothing ships, resources/models keeps round 3.
# The round's folder keeps its own best length, the 250 steps (the highest near note F1 of its
# four), with their calibration's log and the reports of all four lengths, so they can be trained
# on or measured later; they were not measured on the held-out source.
cp "$DATA"/r20/calibrated-250/cnn_*_model.json rounds/r20/
(cd rounds/r20 && sha256sum cnn_*_model.json > weights.sha256)
cp "$DATA/r20/calibration-250.log" rounds/r20/calibration.log
for length in 250 500 750 1000; do
    sed "s|^$DATA/|\$DATA/|" "$DATA/r20/validate-$length-near.txt"; echo
done > rounds/r20/validate-r20-near.txt
