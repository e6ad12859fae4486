#!/usr/bin/env bash
# Round 24: no training, no new calibration; round 3's own documents as round 23's chords
# calibration on quarter steps set their biases (offsets -0.25 -0.75 +0.00 from round 3's own:
# near note F1 0.527, precision 0.471, recall 0.597; 86.6 % of the 528 near chord regions named
# right, the most of any documents calibrated so far, against 82.6 % as shipped). Round 23's rule
# chose these documents and so took no held-out figure; this round asks whether the near regions
# bought by precision carry over at round 3's own weights. Written after round 23's near figures
# and before any held-out figure of these documents; there is no choice to make:
#   the one candidate is measured on the held-out source once, after its documents and this rule
#   are committed, and it ships only by the rule of every round: more chords than round 3's 89, no
#   family more than two chords down, note F1 over all at least round 3's 0.540.
set -euo pipefail
: "${DATA:?a folder outside git}"
cd "$(dirname "$0")/../.."   # tools/training

# The documents: round 23's chosen ones (round 3's weights with the new biases).
cp rounds/r23/cnn_*_model.json rounds/r24/
(cd rounds/r24 && sha256sum cnn_*_model.json > weights.sha256)
cp rounds/r23/calibration.log rounds/r24/calibration.log

# The held-out measure, taken once (31 December, after the documents and the rule were
# committed), as round 22's commands.sh does: the documents into resources/models, detect_files
# rebuilt on them beside evaluate.py, then measure.py; resources/models restored.
: "${BUILD:?the build folder}"
cp rounds/r24/cnn_*_model.json ../../resources/models/
OMP_NUM_THREADS=3 nice -n 5 ./evaluate.py --data "$DATA" --weights rounds/r24 --threads 3 > rounds/r24/evaluate.txt &
evaluation=$!
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 nice -n 5 ./scripts/build.sh detect_files)
nice -n 5 ./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r24/measure.txt
wait "$evaluation"
git -C ../.. checkout resources/models
# It finds 95 of the held-out chords against round 3's 89 (electric piano 11 -> 15, guitar 22 ->
# 25, strings 4 -> 5, organ 12 -> 10 within two, piano and pads as they were) and shows 203
# against 216; note F1 over all 0.523 against 0.540: not shipped. resources/models keeps round 3's
# documents.
