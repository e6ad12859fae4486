#!/usr/bin/env bash
# Round 8: from round 7's documents (rounds/r7, with a fresh optimiser), on round 6's folder of
# links ($DATA/r6/mix: rounds/r6/commands.sh makes it), with Orvelle's presets drawn half as often
# and the biases calibrated by a new measure on the validation pieces nearest the held-out source:
# note F1 plus the share of chord regions named right, over the pieces of the soundfonts and the
# recorded sources (train.is_near: not Orvelle's presets, not bowed.py), 120 of the 167.
# Before training, rounds 3, 6 and 7 were compared on validation only (validate-*.txt beside
# this file), with round 6's biases put into round 7's documents, and round 7 calibrated the new
# way (round "r7b", fixed before any held-out figure of this round was seen).
# The exact commands as they ran; --until gave the step count in RESULTS.md (the machine was
# shared with the other helpers' builds and tests).
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training

# Round 5's data is reused as it is ($DATA/train, $DATA/validation, $DATA/test,
# $DATA/measure-freepats: rounds/r5/commands.sh), through round 6's folder of links.
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files orvelle_render test_detect)
mkdir -p "$DATA/r8" "$DATA/r7b" "$DATA/logs"

# The validation comparison (validation pieces only).
for r in r3 r7; do
    OMP_NUM_THREADS=2 ./validate.py --data "$DATA" --weights rounds/$r --jobs 3 --threads 2 \
        > rounds/r8/validate-$r.txt 2> "$DATA/logs/r8-validate-$r.err" &
done
wait
OMP_NUM_THREADS=2 ./validate.py --data "$DATA" --weights rounds/r6 --jobs 2 --threads 2 \
    > rounds/r8/validate-r6.txt 2> "$DATA/logs/r8-validate-r6.err" &
OMP_NUM_THREADS=2 ./validate.py --data "$DATA" --weights rounds/r7 --biases-from rounds/r6 --jobs 2 --threads 2 \
    > rounds/r8/validate-r7-r6biases.txt 2> "$DATA/logs/r8-validate-r7-r6biases.err" &
# Round r7b: round 7's weights, its two biases chosen the new way.
OMP_NUM_THREADS=2 ./validate.py --data "$DATA" --weights rounds/r7 --calibrate near --out "$DATA/r7b/weights" \
    --jobs 4 --threads 2 > rounds/r8/validate-r7b.txt 2> "$DATA/logs/r8-validate-r7b.err" &

# Training, in the background (6 threads), started while the comparison ran. The shares of the
# draws (by audio length): piano 10.8 %, guitar 10.0 %, strings 22.5 %, electric piano 19.1 %,
# organ 19.1 %, pads 18.5 %; Orvelle's presets 19 % of the draws (rounds 6 and 7: 31 %, 30 %).
# Ghosts, onsets inside held notes, played harmonics and a chord's bass weigh as in rounds 6 and
# 7; the learning rate is below round 7's.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 ./train.py --data "$DATA/r6/mix" --out "$DATA/r8/weights" \
    --start-from rounds/r7 --until 01:58 --steps 3000 \
    --lr 1.5e-4 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3 \
    --seed 48 --checkpoint "$DATA/r8/training.pt" \
    --family-weight epiano=1.3 --family-weight pad=1.3 --source-weight orvelle=0.5 \
    --calibrate-by near --threads 6 --jobs 6 2> "$DATA/logs/r8-train.log"
wait
# It read its pieces in 931 s and ran 409 steps (0 to 409) in 1951 s (3.05 to 6.25 s a step: the
# machine was loaded past its cores), then calibrated on the 120 near validation pieces: note bias
# -2.5, onset bias +3.5, note bias +0.0, near measure 1.043 -> 1.379 (round 7 as it is 1.361, r7b
# 1.390). $DATA/r8/training.pt is its step-250 checkpoint, before its end and its calibration.
cp "$DATA"/r8/weights/cnn_*_model.json rounds/r8/
(cd rounds/r8 && sha256sum cnn_*_model.json > weights.sha256)
cp "$DATA"/r7b/weights/cnn_*_model.json rounds/r7b/
(cd rounds/r7b && sha256sum cnn_*_model.json > weights.sha256)

# The measures, once per round, after its documents were written (r7b's were fixed and committed
# before any held-out figure of this round was taken; round 8's calibration ran on its own and was
# not changed after r7b's figures).
for r in r7b r8; do
    OMP_NUM_THREADS=3 ./evaluate.py --data "$DATA" --weights rounds/$r --threads 3 > rounds/$r/evaluate.txt &
    evaluation=$!
    cp rounds/$r/cnn_*_model.json ../../resources/models/
    (cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files)
    ./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/$r/measure.txt
    wait "$evaluation"
done
OMP_NUM_THREADS=2 ./validate.py --data "$DATA" --weights rounds/r8 --jobs 4 --threads 2 > rounds/r8/validate-r8.txt

# Neither is shipped. r8 finds 99 of the held-out chords against round 3's 89 and no family loses
# any, but note F1 over all is 0.506 against round 3's 0.540; r7b finds 100 but pads fall 16 -> 10
# and note F1 over all is 0.508. resources/models keeps round 3's documents.
git -C ../.. checkout resources/models
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files)
