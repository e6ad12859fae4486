#!/usr/bin/env bash
# Round 9: from round 8's documents (rounds/r8, with a fresh optimiser), on round 6's folder of
# links ($DATA/r6/mix, which rounds/r8b/commands.sh made again on the new machine), trained as
# round 8 was (the same loss weights, family and source weights and learning rate) with a new
# seed and longer, and calibrated by the "chords" measure (rounds/r8b) on the 120 validation
# pieces nearest the held-out source. The exact commands as they ran; --until gave the step
# count in RESULTS.md.
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training

# The data is round r8b's as it stands ($DATA/r6/mix, $DATA/validation, $DATA/test,
# $DATA/measure-freepats: rounds/r8b/commands.sh); the build was there
# (detect_files, orvelle_render, test_detect).
mkdir -p "$DATA/r9" "$DATA/logs"

# Training, 6 threads. --until 06:45 (UTC) rather than later, so that the calibration after it
# and the measures would end before the round's deadline.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 ./train.py --data "$DATA/r6/mix" --out "$DATA/r9/weights" \
    --start-from rounds/r8 --until 06:45 --steps 3000 \
    --lr 1.5e-4 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3 \
    --seed 49 --checkpoint "$DATA/r9/training.pt" \
    --family-weight epiano=1.3 --family-weight pad=1.3 --source-weight orvelle=0.5 \
    --calibrate-by chords --threads 6 --jobs 6 2> "$DATA/logs/r9-train.log"
# It read its pieces in 511 s and ran 3954 steps (0 to 3954) in 2003 s (0.51 s a step; 0.38 to
# 0.78 s as the machine's load rose from 7 to 20), then calibrated on the 120 near validation
# pieces by the chords measure (rounds/r9/calibration.log, 47 offsets in about 9 minutes): note
# bias -2.5, onset bias +3.5, note bias +0.5; near note F1 0.3169 -> 0.5269, near regions right
# 66.5 % -> 82.6 %. $DATA/r9/training.pt is its step-3750 checkpoint, before its end and its
# calibration.
cp "$DATA"/r9/weights/cnn_*_model.json rounds/r9/
(cd rounds/r9 && sha256sum cnn_*_model.json > weights.sha256)

# The measures, once, after the documents were committed (validate.py alongside them).
OMP_NUM_THREADS=3 ./evaluate.py --data "$DATA" --weights rounds/r9 --threads 3 > rounds/r9/evaluate.txt &
evaluation=$!
OMP_NUM_THREADS=2 ./validate.py --data "$DATA" --weights rounds/r9 --jobs 4 --threads 2 > rounds/r9/validate-r9.txt &
validation=$!
cp rounds/r9/cnn_*_model.json ../../resources/models/
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r9/measure.txt
# It finds 85 of the held-out chords against round 3's 89, piano falls by six (24 -> 18) and note
# F1 over all is 0.530 against round 3's 0.540: not shipped. resources/models keeps round 3's
# documents.
git -C ../.. checkout resources/models
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)
wait "$evaluation" "$validation"
