#!/usr/bin/env bash
# Round 12: does the held-out recall fall with the length of the fine-tune? From round 3's
# documents (rounds/r3, the shipped ones, with a fresh optimiser) on round 3's own training pieces
# and draws ($DATA/r11/mix, which rounds/r11/commands.sh made: seeds 0-719, 20000-20179,
# 30000-30479 and 40000-40699, 2080 pieces; piano and guitar drawn 1.5 times as often, strings
# 1.2), round 3's loss weights (ghosts 4, onsets inside held notes 4, played harmonics 2, a
# chord's bass 3), learning rate 5e-5 as rounds 10 and 11, a new seed, and far fewer steps: one
# cosine schedule of 1500 steps, the documents kept every 250 steps before any calibration
# (train.py --keep-every). The lengths 250, 500, 1000 and 1500 are each calibrated by the
# "chords" measure on the 120 validation pieces nearest the held-out source (validate.py
# --calibrate chords, which reads the validation split only) and one of them is chosen by those
# near validation figures alone, by this rule, written before any of them was known:
#   1. only lengths whose near note F1 (validate.py, three decimals) is at least round 3's 0.529;
#   2. among those, the lengths naming at least round 3's 82.6 % of the near chord regions right
#      if there is any, else all of step 1's;
#   3. of these, the highest near note recall; a tie (three decimals) to the most near regions
#      named right, then to the shorter length;
#   if no length passes step 1, the one of the highest near note F1.
# Only the chosen length is measured on the held-out source, once, after its documents and the
# validation figures of every length were committed.
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training

# The data is round r11's as it stands ($DATA/r11/mix, $DATA/validation, $DATA/test,
# $DATA/measure-freepats: rounds/r11/commands.sh). The build (detect_files, orvelle_render,
# test_detect; about a minute from the shared cache) ran before training.
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files orvelle_render test_detect)
mkdir -p "$DATA/r12" "$DATA/logs"

# Training, 6 threads at nice 5 (the machine was shared with other helpers' builds and profiles):
# a fixed 1500 steps on one cosine schedule (no --until: the point is the length), the documents
# written every 250 steps into $DATA/r12/weights/step-<step>.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 nice -n 5 ./train.py --data "$DATA/r11/mix" --out "$DATA/r12/weights" \
    --start-from rounds/r3 --steps 1500 --keep-every 250 \
    --lr 5e-5 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3 \
    --seed 52 --checkpoint "$DATA/r12/training.pt" \
    --family-weight piano=1.5 --family-weight guitar=1.5 --family-weight strings=1.2 \
    --calibrate-by chords --threads 6 --jobs 6 2> "$DATA/logs/r12-train.log" || true
# It read its pieces in 374 s (2080 pieces, 21.8 hours) and ran 1500 steps in 931 s (0.34 to
# 1.84 s a step as the machine's load went from 5 to 36). Its own calibration of the step-1500
# documents after the steps was killed by the kernel for memory (the machine has 23 GB; the
# training set held 10.5 GB while three validate.py calibrations below had started beside it),
# so every length, 1500 too, was calibrated by validate.py from its written documents: the same
# calibration (train.calibrate, the same 167 validation pieces, of which it reads the 120 near
# ones), and %.9g in the documents gives back every float32 weight exactly.

# The calibrations (each validate.py holds about 4.7 GB): 250 at nice 10 beside training's last
# steps, 500 and 1000 as soon as training had ended, 1500 beside them on a folder of links to the
# 120 near validation pieces only ($DATA/r12/near: the calibration reads no other, so it chooses
# the same offsets, and the folder took less memory); its figures over all 167 pieces come from
# validate.py on the calibrated documents after it.
mkdir -p "$DATA/r12/near/validation"
/usr/bin/python3 -c "
import os, sys, data, train
for f in data.split_files(sys.argv[1], 'validation'):
    if train.is_near(data.seed_of(f)):
        os.symlink('../../../validation/' + os.path.basename(f), os.path.join(sys.argv[2], os.path.basename(f)))
" "$DATA" "$DATA/r12/near/validation"
calibrate() {   # length, validation data, nice, report
    OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 nice -n "$3" ./validate.py --data "$2" --weights "$DATA/r12/weights/step-$1" \
        --calibrate chords --out "$DATA/r12/calibrated-$1" --jobs 3 --threads 1 \
        > "$DATA/r12/$4" 2> "$DATA/r12/calibration-$1.log"
}
calibrate 250 "$DATA" 10 validate-250.txt &
calibrate 500 "$DATA" 5 validate-500.txt &
calibrate 1000 "$DATA" 5 validate-1000.txt &
calibrate 1500 "$DATA/r12/near" 5 validate-1500-near.txt &
wait
# The step-250 run was killed by the kernel for memory in its report, after its calibration had
# ended (calibration-250.log: note bias -2.5, onset bias +3.0, note bias +0.5) and before it wrote
# its documents; they were written by those offsets, applied as train.calibrate applies them,
# and validate.py gave its figures.
/usr/bin/python3 -c "
import sys, torch, evaluate, model
net = evaluate.load_weights(sys.argv[1])
note, onset = net.nets['note'][1].bias, net.nets['onset_2'][0].bias
with torch.no_grad():
    note.copy_(note.detach().clone() + (-2.5)); onset.copy_(onset.detach().clone() + 3.0); note.copy_(note.detach().clone() + 0.5)
model.write_documents(net, sys.argv[2])
" "$DATA/r12/weights/step-250" "$DATA/r12/calibrated-250"
OMP_NUM_THREADS=3 nice -n 5 ./validate.py --data "$DATA" --weights "$DATA/r12/calibrated-250" --jobs 3 --threads 3 > "$DATA/r12/validate-250.txt"

# The chosen length (1500 steps, by the rule above: no length reached 0.529, 1500 had the highest
# near note F1) into the round's folder, its figures over every validation piece, and the
# documents with the validation table of every length committed before any held-out figure.
cp "$DATA"/r12/calibrated-1500/cnn_*_model.json rounds/r12/
(cd rounds/r12 && sha256sum cnn_*_model.json > weights.sha256)
cp "$DATA/r12/calibration-1500.log" rounds/r12/calibration.log
OMP_NUM_THREADS=2 ./validate.py --data "$DATA" --weights rounds/r12 --jobs 4 --threads 2 > rounds/r12/validate-r12.txt
cp rounds/r12/cnn_*_model.json ../../resources/models/
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)

# The measures, once, after that commit.
OMP_NUM_THREADS=3 ./evaluate.py --data "$DATA" --weights rounds/r12 --threads 3 > rounds/r12/evaluate.txt &
evaluation=$!
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r12/measure.txt
wait "$evaluation"
# It finds 91 of the held-out chords against round 3's 89, no family more than two down (electric
# piano 11 -> 10, guitar 22 -> 21), but note F1 over all is 0.530 against round 3's 0.540: not
# shipped. resources/models keeps round 3's documents.
git -C ../.. checkout resources/models
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)
