#!/usr/bin/env bash
# Round 3: from round 2's documents (rounds/r2; $DATA/r2/training.pt was round 2's step-3000
# checkpoint, 120 steps before its end and before its calibration, so it was not resumed). Phase A
# on round 2's 1380 training pieces while round 3's pieces of the four weakest families rendered
# (legato progressions with held common tones and a held bass, long holds, slowed attacks; organs
# by GrandOrgue's pipes with octave and mutation ranks and by setBfree's tonewheel organ; the
# soundfonts' other banks); phase B from phase A's last checkpoint on all of them. The exact
# commands as they ran; --minutes and --until gave the step counts in RESULTS.md (the machine was
# shared with three other helpers' builds and tests), not a fixed number.
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training
export ORVELLE_BUILD="$BUILD" ORVELLE_PRESETS="$DATA/orvelle-presets/Presets" \
    ORVELLE_CONTENT_DIR="$DATA/orvelle-content" GRANDORGUE_PIPES="$DATA/grandorgue" \
    SALAMANDER_SAMPLES="$DATA/npm/package/audio"

# Round 2's data is reused as it is ($DATA/train, $DATA/validation, $DATA/test,
# $DATA/measure-freepats, the Orvelle presets and content, the GrandOrgue pipes: rounds/r2/commands.sh).
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files orvelle_render test_detect)
apt-get install -y setbfree lv2-dev                   # also in ./scripts/setup.sh --training
/usr/bin/python3 ./tonewheel.py                       # every key at its pitch from its label on
./source_overlap.py                                   # the new sources against freepats

LOSS_A="--lr 5e-4 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3
        --family-weight strings=2.5 --family-weight organ=2 --family-weight epiano=2 --family-weight pad=1.5
        --seed 43 --checkpoint $DATA/r3/training.pt"
mkdir -p "$DATA/r3" "$DATA/round3-aside"

# Phase A, in the background (6 threads), on round 2's 1380 training and 84 validation pieces.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 ./train.py --data "$DATA" --out "$DATA/r3/weights-a" \
    --start-from rounds/r2 --minutes 65 --steps 5000 $LOSS_A --threads 6 --jobs 3 \
    2> "$DATA/logs/r3-train-phase-a.log" &
phase_a=$!

# Meanwhile round 3's pieces (seeds 40000-40699 training, 90000-90034 validation), aside from the
# folders phase A reads, at most three processes.
nice -n 10 ./dataset.py --out "$DATA/round3-aside" --train 0 --validation 0 --test 0 \
    --round3-validation 35 --round3-train 700 --jobs 3 2> "$DATA/logs/r3-dataset.log"
mv "$DATA"/round3-aside/train/*.npz "$DATA/train/"; mv "$DATA"/round3-aside/validation/*.npz "$DATA/validation/"

# Phase B, started as soon as the pieces were there (phase A still training while it read them):
# all 2080 training pieces and 119 validation pieces. The weak families now make up most of the
# pieces, so piano and guitar are drawn 1.5 times as often (strings 1.2) to keep their share. It
# resumed from the checkpoint phase A had saved last (the same file, saved through a rename),
# then phase A was stopped; the output biases were calibrated on the 119 validation pieces at its end.
LOSS_B="--lr 5e-4 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3
        --family-weight piano=1.5 --family-weight guitar=1.5 --family-weight strings=1.2
        --seed 43 --checkpoint $DATA/r3/training.pt"
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 ./train.py --data "$DATA" --out "$DATA/r3/weights" \
    --start-from rounds/r2 --until 09:18 --steps 9000 $LOSS_B --threads 6 --jobs 4 \
    2> "$DATA/logs/r3-train-phase-b.log" &
phase_b=$!
until grep -q "^resumed at step" "$DATA/logs/r3-train-phase-b.log"; do sleep 5; done
kill "$phase_a"
wait "$phase_b"
# Phase B read phase A's step-2250 checkpoint after about 15 minutes of features; phase A was
# stopped at step 2300 (its steps after 2250 are not in round 3). Phase B ran 2343 steps (2250 to
# 4593) in 37 minutes and calibrated on the 119 validation pieces: note bias -2.5, onset bias
# +4.0, note bias +0.5, validation note F1 0.260 -> 0.444.

cp "$DATA"/r3/weights/cnn_*_model.json rounds/r3/
(cd rounds/r3 && sha256sum cnn_*_model.json > weights.sha256)

# The measures, once, after the documents were written.
OMP_NUM_THREADS=3 ./evaluate.py --data "$DATA" --weights rounds/r3 --threads 3 > rounds/r3/evaluate.txt &
evaluation=$!
cp rounds/r3/cnn_*_model.json ../../resources/models/
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files)
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r3/measure.txt
wait "$evaluation"

# Shipped (89 of the held-out chords against round 2's 80): the documents stay in
# resources/models, the transcription test's expectations regenerated, the detection tests run.
./expected_notes.py ../../resources/models ../../tests/detect/renders
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh test_detect)
(cd "$BUILD" && xvfb-run -a -s "-screen 0 1920x1080x24" ctest -R '^detect' -j3 --output-on-failure)
