#!/usr/bin/env bash
# Round 7: from round 6's documents (rounds/r6, with a fresh optimiser), on round 6's folder of
# links ($DATA/r6/mix: rounds/r6/commands.sh makes it), with pads and organ drawn more often. The
# pad and organ diagnosis on the validation pieces (diagnose-pad-r3.txt, -r6.txt,
# diagnose-organ-r3.txt, -r6.txt beside this file) found rounds 3 and 6 within a few notes of
# each other on both families, so round 6's documents (with their strings and piano precision)
# are the start; pads lose their notes at the onsets and organs at the ghosts of their stops and
# in missing notes, which more of their pieces in the draws teach, not a heavier loss (round 5's
# heavier ghost and held weights cost recall). One phase, calibrated on all 167 validation
# pieces. The exact commands as they ran; --until gave the step count in RESULTS.md (the
# machine was shared with the other helpers' builds and tests).
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training

# Round 5's data is reused as it is ($DATA/train, $DATA/validation, $DATA/test,
# $DATA/measure-freepats: rounds/r5/commands.sh), through round 6's folder of links.
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files orvelle_render test_detect)
mkdir -p "$DATA/r7" "$DATA/logs"

# The pad and organ diagnosis, validation pieces only, for rounds 3 and 6's documents.
for f in pad organ; do
    for r in r3 r6; do
        OMP_NUM_THREADS=2 ./diagnose.py --data "$DATA" --weights rounds/$r --family $f --threads 2 \
            > rounds/r7/diagnose-$f-$r.txt 2> "$DATA/logs/r7-diagnose-$f-$r.err" &
    done
done
wait

# Training, in the background (6 threads). The shares of the draws: piano 11.9 % and guitar
# 10.6 % as round 6's (drawn 1.04 times as often), organ 23.5 % (round 6 19.1 %), pads 21.5 %
# (15.9 %), electric piano 16.3 % (18.6 %), strings 16.2 % (24.0 %: drawn 0.7 times as often).
# Ghosts, onsets inside held notes, played harmonics and a chord's bass weigh as in round 6. The
# learning rate is below round 6's: the round continues from documents one step off the shipped
# ones on the pieces they were trained on.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 ./train.py --data "$DATA/r6/mix" --out "$DATA/r7/weights" \
    --start-from rounds/r6 --until 22:44 --steps 3000 \
    --lr 2e-4 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3 \
    --seed 47 --checkpoint "$DATA/r7/training.pt" \
    --family-weight piano=1.04 --family-weight guitar=1.04 --family-weight organ=1.4 --family-weight pad=1.4 \
    --family-weight strings=0.7 --threads 6 --jobs 6 2> "$DATA/logs/r7-train.log"

cp "$DATA"/r7/weights/cnn_*_model.json rounds/r7/
(cd rounds/r7 && sha256sum cnn_*_model.json > weights.sha256)

# The measures, once, after the documents were written.
OMP_NUM_THREADS=3 ./evaluate.py --data "$DATA" --weights rounds/r7 --threads 3 > rounds/r7/evaluate.txt &
evaluation=$!
cp rounds/r7/cnn_*_model.json ../../resources/models/
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files)
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r7/measure.txt
wait "$evaluation"
# It read its pieces in 677 s and ran 2177 steps (0 to 2177) in 3421 s (0.69 to 4.69 s a step),
# then calibrated on the 167 validation pieces: note bias -2.0, onset bias +3.5, note bias +0.0,
# validation note F1 0.280 -> 0.462. $DATA/r7/training.pt is its step-2000 checkpoint, before
# its end and its calibration (a next round starts from a round's documents, not from this file).

# Not shipped: it finds 93 of the held-out chords against round 3's 89 and no family loses more
# than two (piano 24 -> 23), but note F1 over all is 0.525 against round 3's 0.540.
# resources/models keeps round 3's documents.
git -C ../.. checkout resources/models
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files)
