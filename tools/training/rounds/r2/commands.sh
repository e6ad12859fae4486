#!/usr/bin/env bash
# Round 2: from round 1's documents. Phase A on round 1's 900 training pieces while round 2's
# pieces of the four weakest families rendered (GrandOrgue's demo pipes for organs, Orvelle's
# presets with their effects on and off, more of the families' General MIDI programs through the
# training soundfonts); phase B from phase A's last checkpoint on all of them. The exact commands
# as they ran; --minutes gave the step counts in RESULTS.md (the machine was shared with three
# builds), not a fixed number.
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training
export ORVELLE_BUILD="$BUILD" ORVELLE_PRESETS="$DATA/orvelle-presets/Presets" \
    ORVELLE_CONTENT_DIR="$DATA/orvelle-content" GRANDORGUE_PIPES="$DATA/grandorgue" \
    SALAMANDER_SAMPLES="$DATA/npm/package/audio"

# Round 1's data is reused as it is ($DATA/train, $DATA/validation, $DATA/test,
# $DATA/measure-freepats, the Orvelle presets and content: rounds/r1/commands.sh).
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files orvelle_render test_detect)
sudo apt-get install -y grandorgue-demo wavpack        # also in ./scripts/setup.sh --training
/usr/bin/python3 -c 'import organ, os; organ.unpack(organ.sample_set_file(), os.environ["GRANDORGUE_PIPES"])'
/usr/bin/python3 ./organ.py "$GRANDORGUE_PIPES"       # every stop at its pitch from its labels on
./source_overlap.py                                    # the pipes against freepats' organ patches

LOSS_A="--lr 7e-4 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3
        --family-weight organ=2.5 --family-weight strings=2 --family-weight epiano=2 --family-weight pad=1.5
        --seed 42 --checkpoint $DATA/r2/training.pt"
mkdir -p "$DATA/r2" "$DATA/round2-aside"

# Phase A, in the background (6 threads), on the 900 training and 60 validation pieces of round 1.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 ./train.py --data "$DATA" --out "$DATA/r2/weights-a" \
    --start-from rounds/r1 --minutes 75 --steps 12000 $LOSS_A --threads 6 --jobs 3 \
    2> "$DATA/logs/r2-train-phase-a.log" &
phase_a=$!

# Meanwhile round 2's pieces (seeds 30000-30479 training, 80000-80023 validation), aside from the
# folders phase A reads, at most three processes.
nice -n 10 ./dataset.py --out "$DATA/round2-aside" --train 0 --validation 0 --test 0 \
    --round2-validation 24 --round2-train 480 --jobs 3
mv "$DATA"/round2-aside/train/*.npz "$DATA/train/"; mv "$DATA"/round2-aside/validation/*.npz "$DATA/validation/"

# Phase B, started as soon as the pieces were there (phase A still training while it read them):
# all 1380 training pieces and 84 validation pieces, the weak families drawn less often than in
# phase A now that they have more pieces. It resumed from the checkpoint phase A had saved last
# (the same file, saved through a rename), then phase A was stopped; the output biases were
# calibrated on the 84 validation pieces at its end.
LOSS_B="--lr 7e-4 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3
        --family-weight organ=1.5 --family-weight strings=1.3 --family-weight epiano=1.3
        --seed 42 --checkpoint $DATA/r2/training.pt"
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 ./train.py --data "$DATA" --out "$DATA/r2/weights" \
    --start-from rounds/r1 --minutes 35 --steps 4100 $LOSS_B --threads 6 --jobs 4 \
    2> "$DATA/logs/r2-train-phase-b.log" &
phase_b=$!
# It read phase A's step-1500 checkpoint after 626 s of features; phase A was stopped three
# minutes later, at step 1750 (its steps after 1500 are not in round 2; phase B's own step-1750
# checkpoint replaced its last one).
until grep -q "^resumed at step" "$DATA/logs/r2-train-phase-b.log"; do sleep 10; done
kill "$phase_a"
wait "$phase_b"
# It ran 1620 steps (1500 to 3120) in 35 minutes and calibrated on the 84 validation pieces:
# note bias -2.5, onset bias +4.0, note bias +0.5, validation note F1 0.275 -> 0.484.

cp "$DATA"/r2/weights/cnn_*_model.json rounds/r2/
(cd rounds/r2 && sha256sum cnn_*_model.json > weights.sha256)

# The measures, once, after the documents were written.
OMP_NUM_THREADS=3 ./evaluate.py --data "$DATA" --weights rounds/r2 --threads 3 > rounds/r2/evaluate.txt &
evaluation=$!
cp rounds/r2/cnn_*_model.json ../../resources/models/
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files)
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r2/measure.txt
wait "$evaluation"

# Shipped (80 of the held-out chords against round 1's 70): the documents stay in
# resources/models, the transcription test's expectations regenerated, the detection tests run.
./expected_notes.py ../../resources/models ../../tests/detect/renders
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh test_detect)
(cd "$BUILD" && xvfb-run -a -s "-screen 0 1920x1080x24" ctest -R '^detect' -j3 --output-on-failure)
