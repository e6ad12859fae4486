#!/usr/bin/env bash
# Round 5: from round 4's documents (rounds/r4, with a fresh optimiser: $DATA/r4/training.pt was
# round 4's phase-B step-3500 checkpoint, 7 steps before its end and before its calibration, so
# it was not resumed). Round 4 lost piano chords while its piano and guitar pieces (150 each, 1.7
# and 1.5 hours of 26.9) were drawn a tenth of the time each, and its notes' precision fell in
# every family; so this round doubles the piano and guitar pieces (new seeds of the first
# rounds' generator, by the training soundfonts, Orvelle's presets and the Salamander
# recordings), draws them about one time in six each, and weighs the negatives at harmonics
# (ghosts) and the onsets inside held notes more. One phase on all 2860 training pieces,
# calibrated on all 167 validation pieces. The exact commands as they ran; --until gave the step
# count in RESULTS.md (the machine was shared with the other helpers' builds and tests).
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training
export ORVELLE_BUILD="$BUILD" ORVELLE_PRESETS="$DATA/orvelle-presets/Presets" \
    ORVELLE_CONTENT_DIR="$DATA/orvelle-content" GRANDORGUE_PIPES="$DATA/grandorgue" \
    SALAMANDER_SAMPLES="$DATA/npm/package/audio"

# Round 4's data is reused as it is ($DATA/train, $DATA/validation, $DATA/test,
# $DATA/measure-freepats, the Orvelle presets and content, the GrandOrgue pipes: rounds/r4/commands.sh).
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files orvelle_render test_detect)
mkdir -p "$DATA/r5" "$DATA/round5-aside" "$DATA/logs"

# Round 5's pieces, aside from the training folders, at most three processes: piano and guitar
# only, from the first rounds' generator and sources, past the seeds rendered before. Validation
# seeds 50048-50119 (24 pieces: 12 piano, 12 guitar, two per training soundfont each), training
# seeds 720-1439 (240 pieces: 120 piano, 120 guitar, 20 per training soundfont each) and wide
# seeds 20180-20359 (60 pieces: 30 guitar by Orvelle's guitar presets, 15 piano by Orvelle's
# piano presets, 15 piano by the Salamander recordings). About two minutes in all.
nice -n 10 ./dataset.py --out "$DATA/round5-aside" --train 0 --validation 72 --test 0 --first 48 \
    --families piano,guitar --jobs 3 2> "$DATA/logs/r5-dataset.log"
nice -n 10 ./dataset.py --out "$DATA/round5-aside" --train 720 --validation 0 --test 0 --first 720 \
    --families piano,guitar --jobs 3 2>> "$DATA/logs/r5-dataset.log"
nice -n 10 ./dataset.py --out "$DATA/round5-aside" --train 0 --validation 0 --test 0 --wide-train 180 --first 180 \
    --families piano,guitar --jobs 3 2>> "$DATA/logs/r5-dataset.log"
mv "$DATA"/round5-aside/train/*.npz "$DATA/train/"; mv "$DATA"/round5-aside/validation/*.npz "$DATA/validation/"
rm -r "$DATA/round5-aside"
# The same sources as before; checked again against freepats (the same figures as round 4's).
OMP_NUM_THREADS=1 nice -n 10 ./source_overlap.py > rounds/r5/source_overlap.txt

# Training, in the background (6 threads), on all 2860 training pieces and 167 validation pieces.
# Piano now has 3.4 hours and guitar 3.0 of 30.1: drawn twice as often they are 16 % and 15 % of
# the draws (round 4's phase B: 10 % and 9 %); strings 1.2, organ and electric piano 1.3 as in
# round 4. Ghosts weigh 6 (were 4) and onsets inside held notes 5 (were 4), against the extra
# notes round 4 brought. (A first start with piano=4 guitar=4 on the 2560 pieces alone was
# stopped while it still read its pieces, once the new pieces had rendered; it saved nothing.)
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 ./train.py --data "$DATA" --out "$DATA/r5/weights" \
    --start-from rounds/r4 --until 15:43 --steps 4000 \
    --lr 5e-4 --ghost-weight 6 --held-weight 5 --harmonic-weight 2 --bass-weight 3 \
    --seed 45 --checkpoint "$DATA/r5/training.pt" \
    --family-weight piano=2 --family-weight guitar=2 --family-weight strings=1.2 --family-weight organ=1.3 \
    --family-weight epiano=1.3 --threads 6 --jobs 4 2> "$DATA/logs/r5-train.log"
# It read its pieces in 17 minutes and ran 3134 steps (0 to 3134) in 43 minutes (0.61 to 2.3 s a
# step), then calibrated on the 167 validation pieces: note bias -2.5, onset bias +4.0, note
# bias +0.5, validation note F1 0.250 -> 0.467.
# $DATA/r5/training.pt is its step-3000 checkpoint: 134 steps before its end and before its
# calibration (a next round starts from a round's documents, not from this file).

cp "$DATA"/r5/weights/cnn_*_model.json rounds/r5/
(cd rounds/r5 && sha256sum cnn_*_model.json > weights.sha256)

# The measures, once, after the documents were written.
OMP_NUM_THREADS=3 ./evaluate.py --data "$DATA" --weights rounds/r5 --threads 3 > rounds/r5/evaluate.txt &
evaluation=$!
cp rounds/r5/cnn_*_model.json ../../resources/models/
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files)
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r5/measure.txt
wait "$evaluation"

# Not shipped: it finds 86 of the held-out chords against round 3's 89 (organ 12 -> 10, piano
# still 20 against 24). resources/models keeps round 3's documents.
git -C ../.. checkout resources/models
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files)
