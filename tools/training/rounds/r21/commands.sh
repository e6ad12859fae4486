#!/usr/bin/env bash
# Round 21: the warm-up's lengths at a lower rate. Rounds 17 and 20 found the fine-tune's near
# note F1 highest at the end of the warm-up (250 steps) and falling after it whatever the loss
# weights, and kept no document before it. This round looks inside the warm-up, at half round
# 17's rate: round 3's documents (rounds/r3, the shipped ones, with a fresh optimiser) on round
# 17's pieces and draws ($DATA/r17/mix, which rounds/r17/commands.sh made: round 3's 2080
# training pieces, round 4's 360 strings, 240 new organs; piano and guitar drawn 2 times as
# often, strings 1.2), round 3's own loss weights exactly (round 17's flags: ghosts 4, held 4 on
# the note positives and on the onset negatives inside held notes, played harmonics 2, a chord's
# bass 3, train.py's onset weight 4 and spread onset loss), peak learning rate 2e-5 (round 17:
# 5e-5) reached from zero in a straight line over a warm-up of 250 steps, 250 steps in all (the
# whole run is the warm-up: train.learning_rate with the steps equal to the warm-up, held by
# test_schedule.py), a new seed (59), the documents kept every 50 steps (50, 100, 150, 200, 250).
#
# The lengths are each calibrated by the recall measure on quarter steps (validate.py
# --calibrate recall --grid-step 0.25: floor 0.632, F1 hold 0.005, note, onset, note) on the 120
# validation pieces nearest the held-out source ($DATA/r12/near; validation seeds only). One is
# chosen by those near validation figures alone (validate.py's report, three decimals), by round
# 19's rule, written here before any of them was known. The candidates are the five lengths and
# round 3's own documents, whose calibration by the same command on the same pieces round 19 took
# (rounds/r19/commands.sh: offsets +0.25 +0.25 -0.25, near note F1 0.527, recall 0.637, 82.6 %
# of the regions; not run again):
#   1. only those whose near note F1 is at least round 3's 0.529;
#   2. among those, the ones naming at least round 3's 82.6 % of the near chord regions right if
#      there is any, else all of step 1's;
#   3. of these, the highest near note recall; a tie to the most near regions named right, then
#      to the earlier (round 3's own first, then the shorter length);
#   if none passes step 1, the one of the highest near note F1 (a tie to the highest near recall,
#   then to the earlier).
# If the chosen one is round 3's own documents, the round is round 3 itself and no held-out
# figure is taken. Otherwise only the chosen length is measured on the held-out source, once
# (evaluate.py, measure.py as round 19's commands.sh does), after its documents and the
# validation figures of every length were committed, and it ships only by the rule: more chords
# than round 3's 89, no family more than two chords down, note F1 over all at least round 3's
# 0.540 (resources/models is left to the lead either way).
set -euo pipefail
: "${DATA:?a folder outside git}"
cd "$(dirname "$0")/../.."   # tools/training
mkdir -p "$DATA/r21" "$DATA/logs"

# Training, 6 threads at nice 5: a fixed 250 steps, all of them warming the rate up from zero to
# 2e-5; the documents written every 50 steps into $DATA/r21/weights/step-<step>. train.py's own
# calibration after the steps is stopped as soon as the step-250 documents are written (every
# length is calibrated by validate.py from its written documents).
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 nice -n 5 ./train.py --data "$DATA/r17/mix" --out "$DATA/r21/weights" \
    --start-from rounds/r3 --steps 250 --warmup 250 --keep-every 50 \
    --lr 2e-5 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3 \
    --seed 59 --checkpoint "$DATA/r21/training.pt" \
    --family-weight piano=2 --family-weight guitar=2 --family-weight strings=1.2 \
    --calibrate-by recall --grid-step 0.25 --threads 6 --jobs 6 2> "$DATA/logs/r21-train.log" &
training=$!
until grep -q "wrote the documents of step 250" "$DATA/logs/r21-train.log"; do sleep 5; done
kill "$training"; wait "$training" || true

# The training read its pieces in 475 s (2680 pieces, 101634 s of audio) and ran its 250 steps in
# 138 s, 01:15 to 01:25 UTC.

# The calibrations (each validate.py holds about 4.7 GB), all on the folder of links to the 120
# near validation pieces ($DATA/r12/near), at nice 5, four processes: one at a time while a full
# test run shared the machine's memory (50 on three threads, 100 and 150 on six), then 200 and
# 250 beside 150 from 02:05 UTC on, four threads each.
calibrate() {   # length, threads
    OMP_NUM_THREADS=$2 OPENBLAS_NUM_THREADS=$2 nice -n 5 ./validate.py --data "$DATA/r12/near" --weights "$DATA/r21/weights/step-$1" \
        --calibrate recall --grid-step 0.25 --out "$DATA/r21/calibrated-$1" --jobs 4 --threads "$2" \
        > "$DATA/r21/validate-$1-near.txt" 2> "$DATA/r21/calibration-$1.log"
}
calibrate 50 3      # 01:26 to 01:46 UTC
calibrate 100 6     # 01:46 to 01:58
calibrate 150 6 &   # 01:59 to 02:12
until [ "$(date -u +%H%M)" -ge 0205 ]; do sleep 5; done
calibrate 200 4 &
calibrate 250 4 &
wait
# Near figures after calibration (validate.py's reports; offsets note, onset, note):
#   50 steps  (+0.00 +0.50 +0.00) note F1 0.529, recall 0.649, 82.8 % of the regions;
#   100 steps (-0.25 +0.75 +0.00) 0.531, 0.642, 82.4 %;
#   150 steps (-0.50 +1.75 -0.25) 0.532, 0.641, 83.9 %;
#   200 steps (-1.00 +2.25 +0.00) 0.532, 0.647, 82.2 %;
#   250 steps (-1.25 +2.75 -0.25) 0.531, 0.633, 82.8 %;
#   round 3's own (round 19's: +0.25 +0.25 -0.25) 0.527, 0.637, 82.6 %.
# By the rule: all five lengths reach a near note F1 of 0.529 (round 3's own does not); 50, 150
# and 250 steps name at least 82.6 % of the near regions right; of these the 50 steps have the
# highest near recall (0.649): the 50 steps are chosen (not round 3, so a held-out figure is due).
cp "$DATA"/r21/calibrated-50/cnn_*_model.json rounds/r21/
(cd rounds/r21 && sha256sum cnn_*_model.json > weights.sha256)
cp "$DATA/r21/calibration-50.log" rounds/r21/calibration.log
for length in 50 100 150 200 250; do
    sed "s|^$DATA/|\$DATA/|" "$DATA/r21/validate-$length-near.txt"; echo
done > rounds/r21/validate-r21-near.txt
# The held-out measure, taken once (02:27 to 02:29 UTC), after the documents and every length's
# validation figures above were committed, as round 19's commands.sh does: the chosen documents
# into resources/models, detect_files rebuilt on them beside evaluate.py (which reads the round's
# folder), then measure.py; resources/models restored to round 3's documents afterwards.
: "${BUILD:?the build folder}"
cp rounds/r21/cnn_*_model.json ../../resources/models/
OMP_NUM_THREADS=3 nice -n 5 ./evaluate.py --data "$DATA" --weights rounds/r21 --threads 3 > rounds/r21/evaluate.txt &
evaluation=$!
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 nice -n 5 ./scripts/build.sh detect_files)
nice -n 5 ./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r21/measure.txt
wait "$evaluation"
# It finds 86 of the held-out chords against round 3's 89; piano falls 24 -> 21 and electric piano
# 11 -> 8 (each more than two down; organ 12 -> 13, strings 4 -> 5, pads 16 -> 17 up, guitar 22
# kept); note F1 over all is 0.544 (recall 0.667) against round 3's 0.540: not shipped (fewer
# chords, two families three down). resources/models keeps round 3's documents.
git -C ../.. checkout resources/models
