#!/usr/bin/env bash
# Round 25: no training; round 3's own documents calibrated between round 3 as shipped and round
# 24. Round 24 (round 3's own documents under the chords measure on quarter steps, near recall
# 0.597) found 95 held-out chords against round 3's 89 and lost note F1 (0.523 against 0.540);
# round 3 as shipped keeps near recall 0.632. This round calibrates round 3's own documents by the
# recall measure on quarter steps (validate.py --calibrate recall --grid-step 0.25: among the
# offsets within 0.005 of the best near note F1 seen and at least the floor of near note recall,
# the most near chord regions named right) at three floors between the two: 0.605, 0.615 and
# 0.625, on round 12's folder of links to the 120 near validation pieces (validation seeds only).
# One is chosen by the near figures after calibration alone (validate.py's report), by this rule,
# written here after round 24's held-out measure and before any figure of these calibrations:
#   1. only the floors whose near note F1 (three decimals) after calibration is at least 0.529;
#   2. of these, the most near chord regions named right; a tie to the higher near note recall;
#   3. if no floor reaches 0.529, the highest near note F1 (four decimals); a tie to the most
#      regions.
# The chosen one is measured on the held-out source once, after its documents and every floor's
# validation figures were committed, as round 24's commands.sh does, and it ships only by the rule
# of every round: more chords than round 3's 89, no family more than two chords down, note F1 over
# all at least 0.540. Should the calibration leave round 3's three biases as they are, the round
# is round 3 itself and takes no held-out figure.
set -euo pipefail
: "${DATA:?a folder outside git}"
cd "$(dirname "$0")/../.."   # tools/training
mkdir -p "$DATA/r25"

calibrate() {   # floor
    OMP_NUM_THREADS=4 OPENBLAS_NUM_THREADS=4 nice -n 5 ./validate.py --data "$DATA/r12/near" --weights rounds/r3 \
        --calibrate recall --recall-floor "$1" --grid-step 0.25 --out "$DATA/r25/calibrated-$1" --jobs 4 --threads 4 \
        > "$DATA/r25/validate-$1-near.txt" 2> "$DATA/r25/calibration-$1.log"
}
for floor in 0.605 0.615 0.625; do
    calibrate "$floor" &
    sleep 60   # let it read its pieces before the next starts
done
wait
# By the rule (validate-r25-near.txt): every floor reaches near note F1 0.529 (0.605: 0.529,
# regions 86.4 %, recall 0.606, offsets -0.25 -0.25 +0.00; 0.615: 0.532, 83.0 %, 0.624, offsets
# +0.00 -0.50 +0.00; 0.625: 0.532, 82.8 %, 0.628, offsets +0.00 -0.25 +0.00); the most near regions
# right are the floor 0.605's. Its documents are the round's.
cp "$DATA"/r25/calibrated-0.605/cnn_*_model.json rounds/r25/
(cd rounds/r25 && sha256sum cnn_*_model.json > weights.sha256)
cp "$DATA/r25/calibration-0.605.log" rounds/r25/calibration.log
# The held-out measure, taken once (31 December, after the documents and the rule were
# committed), as round 24's commands.sh does: the documents into resources/models, detect_files
# rebuilt on them beside evaluate.py, then measure.py; resources/models restored.
: "${BUILD:?the build folder}"
cp rounds/r25/cnn_*_model.json ../../resources/models/
OMP_NUM_THREADS=3 nice -n 5 ./evaluate.py --data "$DATA" --weights rounds/r25 --threads 3 > rounds/r25/evaluate.txt &
evaluation=$!
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 nice -n 5 ./scripts/build.sh detect_files)
nice -n 5 ./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r25/measure.txt
wait "$evaluation"
git -C ../.. checkout resources/models
# It finds 99 of the held-out chords against round 3's 89, no family down (electric piano 11 ->
# 16, guitar 22 -> 25, strings 4 -> 5, pads 16 -> 17, piano 24 and organ 12 as they were), shows
# 213 against 216, the key in 20 of 36 against 22 (the MIDI run 19); note F1 over all 0.532
# against 0.540, piano 0.720 against 0.732: by this rule not shipped (its third part).
