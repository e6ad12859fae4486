#!/usr/bin/env bash
# Round 11: from round 3's documents (rounds/r3, the shipped ones, with a fresh optimiser), on
# round 3's own training pieces and draws (its phase B's: the 2080 pieces of seeds 0-719,
# 20000-20179, 30000-30479 and 40000-40699, as round r8b rendered them again with the same seeds;
# piano and guitar drawn 1.5 times as often, strings 1.2; no source weight), with round 3's loss
# weights (ghosts 4, onsets inside held notes 4, played harmonics 2, a chord's bass 3), round
# 10's low learning rate 5e-5, a new seed; calibrated by the "chords" measure (rounds/r8b) on the
# 120 validation pieces nearest the held-out source, as rounds 9 and 10 were. It tells whether
# round 10's lost recall came from round 6's re-rendered mix or from the fine-tune itself. The
# exact commands as they ran; --until gave the step count in RESULTS.md.
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training

# The data is round r8b's as it stands ($DATA/train, $DATA/validation, $DATA/test,
# $DATA/measure-freepats: rounds/r8b/commands.sh). The build (detect_files, orvelle_render,
# test_detect; about a minute from the shared cache) ran while the folder of links was made and
# training read its pieces.
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files orvelle_render test_detect) &
# Round 3's folder of links, made as round 6's was (rounds/r8b/commands.sh) but of round 3's
# phase B pieces only: rounds 1's (0-719, 20000-20179), 2's (30000-30479) and 3's (40000-40699)
# training seeds, 2080 pieces; none of round 5's (720-1439, 20180-20359) or round 4's (45000 and
# up). The validation folder is the whole of $DATA/validation (167 pieces), as round 10's was.
mkdir -p "$DATA/r11/mix/train" "$DATA/logs"
ln -sfn ../../validation "$DATA/r11/mix/validation"
for range in "0 720" "20000 20180" "30000 30480" "40000 40700"; do
    set -- $range
    for ((s = $1; s < $2; s++)); do ln -sf "../../../train/$s.npz" "$DATA/r11/mix/train/$s.npz"; done
done

# Training, 6 threads at nice 5 (the machine was shared with a full test run of a clean clone).
# --until 10:00 (UTC), so that it ends before 10:02 and the calibration and measures end before
# the round's deadline.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 nice -n 5 ./train.py --data "$DATA/r11/mix" --out "$DATA/r11/weights" \
    --start-from rounds/r3 --until 10:00 --steps 3000 \
    --lr 5e-5 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3 \
    --seed 51 --checkpoint "$DATA/r11/training.pt" \
    --family-weight piano=1.5 --family-weight guitar=1.5 --family-weight strings=1.2 \
    --calibrate-by chords --threads 6 --jobs 6 2> "$DATA/logs/r11-train.log" &
wait
# It read its pieces in 394 s (2080 pieces, 21.8 hours, as round 3's phase B) and ran 6054 steps
# in 2211 s of training (0.34 to 0.44 s a step at a load of 6 to 17), then calibrated on the 120
# near validation pieces by the chords measure (rounds/r11/calibration.log, 46 offsets in about 6
# minutes): note bias -2.5, onset bias +3.5, note bias +0.5; near note F1 0.3094 -> 0.5294, near
# regions right 66.9 % -> 84.1 %. $DATA/r11/training.pt is its step-6000 checkpoint, before its
# end and its calibration.
cp "$DATA"/r11/weights/cnn_*_model.json rounds/r11/
(cd rounds/r11 && sha256sum cnn_*_model.json > weights.sha256)

# The measures, once, after the documents were committed (validate.py alongside them; it was
# started again once measure.py had ended, its first start having failed at once on a log folder
# that was not there).
OMP_NUM_THREADS=3 ./evaluate.py --data "$DATA" --weights rounds/r11 --threads 3 > rounds/r11/evaluate.txt &
evaluation=$!
cp rounds/r11/cnn_*_model.json ../../resources/models/
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r11/measure.txt
OMP_NUM_THREADS=2 ./validate.py --data "$DATA" --weights rounds/r11 --jobs 4 --threads 2 > rounds/r11/validate-r11.txt &
validation=$!
wait "$evaluation"
# It finds 90 of the held-out chords against round 3's 89, no family more than two down (piano
# 24 -> 22, electric piano 11 -> 10), but note F1 over all is 0.534 against round 3's 0.540: not
# shipped. resources/models keeps round 3's documents.
git -C ../.. checkout resources/models
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)
wait "$validation"
