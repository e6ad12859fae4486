#!/usr/bin/env bash
# Round 10: from round 3's documents (rounds/r3, the shipped ones, with a fresh optimiser), on
# round 6's folder of links ($DATA/r6/mix, which rounds/r8b/commands.sh made again; round 3 never
# trained on it in this form), a gentler fine-tune than round 9's: learning rate 5e-5 (round 9
# 1.5e-4), the loss weights of rounds 8 and 9 (ghosts 4, onsets inside held notes 4, played
# harmonics 2, a chord's bass 3), their family and source weights, a new seed; calibrated by the
# "chords" measure (rounds/r8b) on the 120 validation pieces nearest the held-out source. The
# exact commands as they ran; --until gave the step count in RESULTS.md.
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training

# The data is round r8b's as it stands ($DATA/r6/mix, $DATA/validation, $DATA/test,
# $DATA/measure-freepats: rounds/r8b/commands.sh).
mkdir -p "$DATA/r10" "$DATA/logs"

# Training, 6 threads at nice 5 (the machine was shared with helpers timing the engine), started
# first; the build (detect_files, orvelle_render, test_detect; 49 s from the shared cache) ran
# while it read its pieces. --until 09:00 (UTC), so that the calibration after it and the
# measures would end before the round's deadline.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 nice -n 5 ./train.py --data "$DATA/r6/mix" --out "$DATA/r10/weights" \
    --start-from rounds/r3 --until 09:00 --steps 3000 \
    --lr 5e-5 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3 \
    --seed 50 --checkpoint "$DATA/r10/training.pt" \
    --family-weight epiano=1.3 --family-weight pad=1.3 --source-weight orvelle=0.5 \
    --calibrate-by chords --threads 6 --jobs 6 2> "$DATA/logs/r10-train.log" &
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 nice -n 5 ./scripts/build.sh detect_files orvelle_render test_detect)
wait
# It read its pieces in 495 s and ran 6561 steps in 2813 s (0.34 to 0.96 s a step as the
# machine's load went from 10 to 28), then calibrated on the 120 near validation pieces by the
# chords measure (rounds/r10/calibration.log, 46 offsets in about 6 minutes): note bias -2.5,
# onset bias +3.0, note bias +0.5; near note F1 0.3133 -> 0.5310, near regions right
# 66.7 % -> 83.3 %. $DATA/r10/training.pt is its step-6500 checkpoint, before its end and its calibration.
cp "$DATA"/r10/weights/cnn_*_model.json rounds/r10/
(cd rounds/r10 && sha256sum cnn_*_model.json > weights.sha256)

# The measures, once, after the documents were committed (validate.py alongside them).
OMP_NUM_THREADS=3 ./evaluate.py --data "$DATA" --weights rounds/r10 --threads 3 > rounds/r10/evaluate.txt &
evaluation=$!
OMP_NUM_THREADS=2 ./validate.py --data "$DATA" --weights rounds/r10 --jobs 4 --threads 2 > rounds/r10/validate-r10.txt &
validation=$!
cp rounds/r10/cnn_*_model.json ../../resources/models/
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r10/measure.txt
wait "$evaluation"
# It finds 90 of the held-out chords against round 3's 89, no family more than two down (piano
# 24 -> 22), but note F1 over all is 0.524 against round 3's 0.540: not shipped.
# resources/models keeps round 3's documents.
git -C ../.. checkout resources/models
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)
wait "$validation"
