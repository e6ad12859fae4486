#!/usr/bin/env bash
# Round 22: no training, no new calibration; another of round 21's calibrated lengths, chosen for
# the chords. Round 21's rule took the length of the highest near note recall (50 steps); on the
# held-out source its notes passed round 3's (note F1 0.544 against 0.540) but its chords did not
# (86 against 89: piano and electric piano three down each), the added events carrying ghosts that
# rename chords. This round chooses among round 21's five lengths, as calibrated by round 21
# (`validate.py --calibrate recall --grid-step 0.25` on $DATA/r12/near; rounds/r21's
# validate-r21-near.txt), by the near figure that stands for the chords, the chord regions named
# right. The rule is written after round 21's near figures and its 50 steps' held-out measure were
# known, and before any held-out figure of another length:
#   1. only the lengths whose near note F1 (three decimals) is at least round 3's 0.529;
#   2. of these, the most near chord regions named right; a tie to the higher near note recall,
#      then to the shorter length.
# By round 21's table (50 steps 82.8 %, 100 82.4 %, 150 83.9 %, 200 82.2 %, 250 82.8 %, each at near
# note F1 0.529 to 0.532) this is the 150 steps (offsets -0.50 +1.75 -0.25 from their trained
# biases; near note F1 0.532, precision 0.456, recall 0.641). Only it is measured on the held-out
# source, once, after its documents are committed, and it ships only by the rule: more chords
# than round 3's 89, no family more than two chords down, note F1 over all at least 0.540.
set -euo pipefail
: "${DATA:?a folder outside git}"
cd "$(dirname "$0")/../.."   # tools/training

# The chosen documents: round 21's 150 steps as its calibration wrote them.
cp "$DATA"/r21/calibrated-150/cnn_*_model.json rounds/r22/
(cd rounds/r22 && sha256sum cnn_*_model.json > weights.sha256)
cp "$DATA/r21/calibration-150.log" rounds/r22/calibration.log

# The held-out measure, taken once (02:30 to 02:32 UTC, 31 December), after the documents and the
# rule were committed, as round 21's commands.sh does: the chosen documents into resources/models,
# detect_files rebuilt on them beside evaluate.py, then measure.py; resources/models restored.
: "${BUILD:?the build folder}"
cp rounds/r22/cnn_*_model.json ../../resources/models/
OMP_NUM_THREADS=3 nice -n 5 ./evaluate.py --data "$DATA" --weights rounds/r22 --threads 3 > rounds/r22/evaluate.txt &
evaluation=$!
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 nice -n 5 ./scripts/build.sh detect_files)
nice -n 5 ./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r22/measure.txt
wait "$evaluation"
# It finds 85 of the held-out chords against round 3's 89; organ falls 12 -> 8 (more than two
# down; piano 24 -> 22 and electric piano 11 -> 9 within two, guitar 22 -> 23, strings 4 -> 6,
# pads 16 -> 17 up); note F1 over all 0.534 against 0.540: not shipped. resources/models keeps
# round 3's documents.
git -C ../.. checkout resources/models
