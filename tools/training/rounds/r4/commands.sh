#!/usr/bin/env bash
# Round 4: from round 3's documents (rounds/r3; $DATA/r3/training.pt was round 3's step-4500
# checkpoint, 93 steps before its end and before its calibration, so it was not resumed: a fresh
# optimiser on the calibrated documents, as round 3 started from round 2's). Phase A on round 3's
# 2080 training pieces while round 4's strings and pads rendered (synthetic bowed section,
# soundfonts with vibrato and expression swells, Orvelle's slowed string presets; re-bowed
# chords); phase B from phase A's last checkpoint on all of them. The exact commands as they
# ran; --until gave the step counts in RESULTS.md (the machine was shared with the other
# helpers' builds and tests), not a fixed number.
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training
export ORVELLE_BUILD="$BUILD" ORVELLE_PRESETS="$DATA/orvelle-presets/Presets" \
    ORVELLE_CONTENT_DIR="$DATA/orvelle-content" GRANDORGUE_PIPES="$DATA/grandorgue" \
    SALAMANDER_SAMPLES="$DATA/npm/package/audio"

# Round 3's data is reused as it is ($DATA/train, $DATA/validation, $DATA/test,
# $DATA/measure-freepats, the Orvelle presets and content, the GrandOrgue pipes: rounds/r3/commands.sh).
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files orvelle_render test_detect)
mkdir -p "$DATA/r4" "$DATA/round4-aside" "$DATA/logs"

LOSS="--lr 5e-4 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3
      --seed 44 --checkpoint $DATA/r4/training.pt"

# Phase A, in the background (6 threads), on round 3's 2080 training and 119 validation pieces:
# strings drawn most often, then organ, electric piano and pad; piano and guitar (150 pieces
# each against 370 to 470 of the others) drawn twice as often, so that they keep their share.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 ./train.py --data "$DATA" --out "$DATA/r4/weights-a" \
    --start-from rounds/r3 --until 12:20 --steps 6000 $LOSS \
    --family-weight strings=2 --family-weight organ=1.5 --family-weight epiano=1.3 --family-weight pad=1.4 \
    --family-weight piano=2 --family-weight guitar=2 --threads 6 --jobs 3 \
    2> "$DATA/logs/r4-train-phase-a.log" &
phase_a=$!

# Meanwhile, on the validation pieces only, where round 3's weights lose the strings.
OMP_NUM_THREADS=2 nice -n 10 ./diagnose.py --data "$DATA" --weights rounds/r3 --family strings --threads 2 \
    > rounds/r4/diagnose-strings.txt
./bowed.py                                            # single notes across the compass at their pitch
OMP_NUM_THREADS=1 nice -n 10 ./source_overlap.py > rounds/r4/source_overlap.txt   # the bowed section against freepats

# Round 4's pieces (seeds 45000-45479 training, 95000-95023 validation), aside from the folders
# phase A reads, at most three processes.
nice -n 10 ./dataset.py --out "$DATA/round4-aside" --train 0 --validation 0 --test 0 \
    --round4-validation 24 --round4-train 480 --jobs 3 2> "$DATA/logs/r4-dataset.log"
mv "$DATA"/round4-aside/train/*.npz "$DATA/train/"; mv "$DATA"/round4-aside/validation/*.npz "$DATA/validation/"

# Phase B, started as soon as the pieces were there (phase A still training while it read them):
# all 2560 training pieces and 143 validation pieces. Strings are now a third of the pieces, so
# piano and guitar stay drawn twice as often, strings 1.2 times, organ and electric piano 1.3.
# It resumed from the checkpoint phase A had saved last (the same file, saved through a rename),
# then phase A was stopped; the output biases were calibrated on the 143 validation pieces at its end.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 ./train.py --data "$DATA" --out "$DATA/r4/weights" \
    --start-from rounds/r3 --until 12:18 --steps 3200 $LOSS \
    --family-weight piano=2 --family-weight guitar=2 --family-weight strings=1.2 --family-weight organ=1.3 \
    --family-weight epiano=1.3 --threads 6 --jobs 4 2> "$DATA/logs/r4-train-phase-b.log" &
phase_b=$!
until grep -q "^resumed at step" "$DATA/logs/r4-train-phase-b.log"; do sleep 5; done
kill "$phase_a"
wait "$phase_b"
# Phase B read phase A's step-1500 checkpoint after 16 minutes of features; phase A was stopped
# after step 1600 (its steps after 1500 are not in round 4). Phase B ran 2007 steps (1500 to 3507)
# in 27 minutes and calibrated on the 143 validation pieces: note bias -2.5, onset bias +4.5,
# note bias +0.5, validation note F1 0.238 -> 0.419.

cp "$DATA"/r4/weights/cnn_*_model.json rounds/r4/
(cd rounds/r4 && sha256sum cnn_*_model.json > weights.sha256)

# The measures, once, after the documents were written.
OMP_NUM_THREADS=3 ./evaluate.py --data "$DATA" --weights rounds/r4 --threads 3 > rounds/r4/evaluate.txt &
evaluation=$!
cp rounds/r4/cnn_*_model.json ../../resources/models/
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files)
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r4/measure.txt
wait "$evaluation"
OMP_NUM_THREADS=3 nice -n 10 ./diagnose.py --data "$DATA" --weights rounds/r4 --family strings --threads 3 \
    --below 95000 > rounds/r4/diagnose-strings-after.txt     # the same 26 validation pieces as before

# Not shipped: it finds 91 of the held-out chords against round 3's 89, but piano falls by 4
# (24 -> 20). resources/models keeps round 3's documents.
git -C ../.. checkout resources/models
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files)
