#!/usr/bin/env bash
# Round 26: no training; round 21's three shortest lengths (50, 100 and 150 steps, as training
# wrote them; the three because the time of this sitting holds one batch of three calibrations)
# calibrated as round 25 calibrated round 3's own documents: the recall measure on quarter steps
# with a floor of 0.605 (validate.py --calibrate recall --recall-floor 0.605 --grid-step 0.25) on
# round 12's folder of links to the 120 near validation pieces. Rule, written after round 25's
# measure and before any figure of these calibrations:
#   1. only the lengths whose near note F1 (three decimals) after calibration is at least round
#      25's 0.529;
#   2. of these, the most near chord regions named right, and only if more than round 25's 86.4 %;
#      a tie to the higher near note recall, then the shorter length;
#   3. none left: the round is round 25 itself, no held-out figure.
# The chosen one is measured on the held-out source once, after its documents and every length's
# validation figures were committed, and ships only by the rule, now against round 25's figures:
# more chords than 99, no family more than two chords down from round 25's, note F1 over all at
# least 0.532.
set -euo pipefail
: "${DATA:?a folder outside git}"
cd "$(dirname "$0")/../.."   # tools/training
mkdir -p "$DATA/r26"

calibrate() {   # length
    OMP_NUM_THREADS=4 OPENBLAS_NUM_THREADS=4 nice -n 5 ./validate.py --data "$DATA/r12/near" --weights "$DATA/r21/weights/step-$1" \
        --calibrate recall --recall-floor 0.605 --grid-step 0.25 --out "$DATA/r26/calibrated-$1" --jobs 4 --threads 4 \
        > "$DATA/r26/validate-$1-near.txt" 2> "$DATA/r26/calibration-$1.log"
}
for length in 50 100 150; do
    calibrate "$length" &
    sleep 60   # let it read its pieces before the next starts
done
wait
# By the rule (validate-r26-near.txt): every length reaches near note F1 0.529 (50 steps: 0.531,
# 84.7 %, recall 0.621, offsets -0.25 +0.25 +0.00; 100: 0.530, 84.7 %, 0.632, -0.50 +1.25 +0.00;
# 150: 0.533, 85.2 %, 0.620, -0.50 +1.75 -0.50); none names more near regions right than round
# 25's 86.4 %, so the round is round 25 itself and takes no held-out figure. The folder keeps the
# documents of its best length by the rule's second part (150 steps), never measured.
cp "$DATA"/r26/calibrated-150/cnn_*_model.json rounds/r26/
(cd rounds/r26 && sha256sum cnn_*_model.json > weights.sha256)
cp "$DATA/r26/calibration-150.log" rounds/r26/calibration.log
