#!/usr/bin/env bash
# Round 6: from round 3's documents (rounds/r3, with a fresh optimiser), the shipped round, which
# kept the piano chords that rounds 4 and 5 lost. The piano diagnosis on the validation pieces
# (diagnose-piano-r3.txt, -r4.txt, -r5.txt beside this file) found round 4's piano loss in
# extra events, not in missing notes, so the strings and pads pieces of round 4 come in at half
# and piano and guitar are not drawn more often than their hours give. No new pieces: training
# reads a folder of links to the pieces rendered for rounds 1 to 5. One phase, calibrated on all
# 167 validation pieces. The exact commands as they ran; --until gave the step count in
# RESULTS.md (the machine was shared with the other helpers' builds and tests).
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training

# Round 5's data is reused as it is ($DATA/train, $DATA/validation, $DATA/test,
# $DATA/measure-freepats: rounds/r5/commands.sh).
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files orvelle_render test_detect)
mkdir -p "$DATA/r6" "$DATA/logs"

# The piano diagnosis, validation pieces only, for the three last rounds' documents.
for r in r3 r4 r5; do
    OMP_NUM_THREADS=2 ./diagnose.py --data "$DATA" --weights rounds/$r --family piano --threads 2 \
        > rounds/r6/diagnose-piano-$r.txt 2> "$DATA/logs/r6-diagnose-piano-$r.err" &
done
wait

# The mix: every piece of rounds 1 to 3 and 5 (seeds below 45000: 2380 pieces), and of round 4's
# pieces (seeds 45000 and up: 360 strings, 120 pads) the first, third, fifth... of each family in
# seed order (180 strings, 60 pads): 2620 pieces, 27.5 hours. The validation folder is the whole
# of $DATA/validation (167 pieces).
mkdir -p "$DATA/r6/mix/train"
ln -sfn ../../validation "$DATA/r6/mix/validation"
for p in "$DATA"/train/*.npz; do
    s=$(basename "$p" .npz)
    if [ "$s" -lt 45000 ]; then ln -sf "../../../train/$s.npz" "$DATA/r6/mix/train/$s.npz"; fi
done
(cd "$DATA/r6/mix/train" && /usr/bin/python3 -c "
import collections, glob, os
import numpy as np
seen = collections.Counter()
for p in sorted(glob.glob('../../../train/*.npz')):
    s = int(os.path.basename(p).split('.')[0])
    if s < 45000:
        continue
    family = str(np.load(p)['family'])
    seen[family] += 1
    if seen[family] % 2 == 1:
        os.symlink('../../../train/%d.npz' % s, '%d.npz' % s)
")

# Training, in the background (6 threads). With electric piano and organ drawn 1.1 times as
# often the families' shares of the draws are round 3's phase B's within two points: piano 11.8 %
# (round 3 10.4 %), guitar 10.5 % (9.2 %), strings 24.0 % (24.3 %), electric piano 18.6 %
# (19.8 %), organ 19.1 % (20.3 %), pads 16.0 % (16.1 %). Ghosts
# and onsets inside held notes weigh 4 and 4 (round 4's; round 5's 6 and 5 cost recall). The
# learning rate is half round 5's: this round continues from the shipped documents on pieces
# they were mostly trained on, and rounds 4 and 5 at 5e-4 moved them off the piano.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 ./train.py --data "$DATA/r6/mix" --out "$DATA/r6/weights" \
    --start-from rounds/r3 --until 19:12 --steps 3000 \
    --lr 2.5e-4 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3 \
    --seed 46 --checkpoint "$DATA/r6/training.pt" \
    --family-weight epiano=1.1 --family-weight organ=1.1 --threads 6 --jobs 4 2> "$DATA/logs/r6-train.log"

cp "$DATA"/r6/weights/cnn_*_model.json rounds/r6/
(cd rounds/r6 && sha256sum cnn_*_model.json > weights.sha256)

# The measures, once, after the documents were written.
OMP_NUM_THREADS=3 ./evaluate.py --data "$DATA" --weights rounds/r6 --threads 3 > rounds/r6/evaluate.txt &
evaluation=$!
cp rounds/r6/cnn_*_model.json ../../resources/models/
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files)
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r6/measure.txt
wait "$evaluation"
# It read its pieces in 948 s and ran 2895 steps (0 to 2895) in 3032 s (0.61 to 1.87 s a step),
# then calibrated on the 167 validation pieces: note bias -2.5, onset bias +3.5, note bias +0.5,
# validation note F1 0.270 -> 0.464. $DATA/r6/training.pt is its step-2750 checkpoint, before
# its end and its calibration (a next round starts from a round's documents, not from this file).

# Not shipped: it finds 90 of the held-out chords against round 3's 89 and no family loses more
# than two (piano 24 -> 22), but note F1 over all is 0.535 against round 3's 0.540.
# resources/models keeps round 3's documents.
git -C ../.. checkout resources/models
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=3 ./scripts/build.sh detect_files)
