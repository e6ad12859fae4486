#!/usr/bin/env bash
# Round 19: no training; the recall calibration on offsets of 0.25 rather than 0.5.
# Round 18's recall measure left round 3's biases as they were: its note grid's 0.5 steps jump
# from near recall 0.632 (near note F1 0.530) at +0.0 to 0.677 (F1 0.521, outside the 0.005 hold)
# at +0.5. This round calibrates by the same measure (validate.py --calibrate recall, floor 0.632,
# F1 hold 0.005, coordinate search note, onset, note) over the same ranges (note bias -6.0 to
# +1.5, onset bias -2.0 to +6.0) in steps of 0.25 (--grid-step 0.25), so the offsets between the
# half steps are tried too.
#
# Three documents are calibrated so, on the folder of links to the 120 validation pieces nearest
# the held-out source ($DATA/r12/near; validation seeds only): round 3's own (rounds/r3) and round
# 17's 250 and 1250 steps ($DATA/r17/weights/step-250, step-1250, as train.py wrote them, before
# any calibration). One of the three is chosen by the near validation figures of its calibration
# alone (validate.py's report, three decimals), by round 18's rule, written here before any of
# them was known:
#   1. only those whose near note F1 is at least round 3's 0.529;
#   2. among those, the ones naming at least round 3's 82.6 % of the near chord regions right if
#      there is any, else all of step 1's;
#   3. of these, the highest near note recall; a tie to the most near regions named right, then
#      to the earlier (round 3's own first, then the shorter length);
#   if none passes step 1, the one of the highest near note F1 (a tie to the highest near recall,
#   then to the earlier).
# If the chosen one is round 3's own documents with round 3's biases unchanged (offsets +0.00
# +0.00 +0.00), it is round 3 and no held-out figure is taken. Otherwise only the chosen one is
# measured on the held-out source, once (evaluate.py, measure.py as round 17's commands.sh does),
# after its documents and the validation figures of all three were committed, and it ships only
# by the rule: more chords than round 3's 89, no family more than two chords down, note F1 over
# all at least round 3's 0.540 (resources/models is left to the lead either way).
set -euo pipefail
: "${DATA:?a folder outside git}"
cd "$(dirname "$0")/../.."   # tools/training
mkdir -p "$DATA/r19" "$DATA/logs"

# The calibrations (each validate.py holds about 4.7 GB): three at once, nice 5, four processes
# of three threads each.
calibrate() {   # name, documents
    OMP_NUM_THREADS=3 OPENBLAS_NUM_THREADS=3 nice -n 5 ./validate.py --data "$DATA/r12/near" --weights "$2" \
        --calibrate recall --grid-step 0.25 --out "$DATA/r19/calibrated-$1" --jobs 4 --threads 3 \
        > "$DATA/r19/validate-$1-near.txt" 2> "$DATA/r19/calibration-$1.log"
}
calibrate r3 rounds/r3 &
calibrate 250 "$DATA/r17/weights/step-250" &
calibrate 1250 "$DATA/r17/weights/step-1250" &
wait
# The calibrations ran 22:59 to 23:24 UTC, three at once. Near figures after calibration:
# round 3's own (offsets +0.25 +0.25 -0.25) note F1 0.527, recall 0.637, 82.6 % of the regions;
# 250 steps (-1.75 +3.50 +0.00) 0.530, 0.633, 82.6 %; 1250 steps (-1.75 +3.75 +0.00) 0.523,
# 0.638, 80.9 %. By the rule: only the 250 steps reach a near note F1 of 0.529, and they name
# 82.6 % of the near regions right: the 250 steps are chosen (not round 3, so a held-out figure
# is due).
cp "$DATA"/r19/calibrated-250/cnn_*_model.json rounds/r19/
(cd rounds/r19 && sha256sum cnn_*_model.json > weights.sha256)
cp "$DATA/r19/calibration-250.log" rounds/r19/calibration.log
sed "s|^$DATA/|\$DATA/|" "$DATA/r19/validate-250-near.txt" > rounds/r19/validate-r19-near.txt
# The held-out measure (evaluate.py, then measure.py with detect_files rebuilt on these documents,
# as round 17's commands.sh does) did not run: the calibrations ended at 23:24 UTC, too near the
# round's 23:35 UTC stop to build and measure in order. The round stopped here, not measured.

# The held-out measure, taken once on 31 December (00:09 to 00:12 UTC), before any figure of
# round 20, as round 17's commands.sh does: the chosen documents into resources/models,
# detect_files rebuilt on them beside evaluate.py (which reads the round's folder), then
# measure.py; resources/models restored to round 3's documents afterwards.
: "${BUILD:?the build folder}"
cp rounds/r19/cnn_*_model.json ../../resources/models/
OMP_NUM_THREADS=3 nice -n 5 ./evaluate.py --data "$DATA" --weights rounds/r19 --threads 3 > rounds/r19/evaluate.txt &
evaluation=$!
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 nice -n 5 ./scripts/build.sh detect_files)
nice -n 5 ./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r19/measure.txt
wait "$evaluation"
# It finds 83 of the held-out chords against round 3's 89, organ falls 12 -> 4 (more than two
# down; piano 24 -> 22 within two, strings 4 -> 7 and pads 16 -> 17 up) and note F1 over all is
# 0.525 (recall 0.633) against round 3's 0.540: not shipped. resources/models keeps round 3's
# documents.
git -C ../.. checkout resources/models
