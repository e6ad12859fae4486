#!/usr/bin/env bash
# Round 13: do the first steps of a fresh optimiser cost the near recall, or their learning rate?
# Round 12 saw the near recall fall within the first 250 steps (0.632 -> 0.603) of a fine-tune
# from round 3 at nearly the full rate. This round is round 12's with one change: the learning
# rate is warmed up from zero (train.py --warmup 250: it rises linearly from 0 to 5e-5 over the
# first 250 steps, then the cosine runs over the 1250 steps left). From round 3's documents
# (rounds/r3, the shipped ones, with a fresh optimiser) on round 3's own training pieces and
# draws ($DATA/r11/mix, which rounds/r11/commands.sh made: seeds 0-719, 20000-20179, 30000-30479
# and 40000-40699, 2080 pieces; piano and guitar drawn 1.5 times as often, strings 1.2), round
# 3's loss weights (ghosts 4, onsets inside held notes 4, played harmonics 2, a chord's bass 3),
# peak learning rate 5e-5, a new seed (53), 1500 steps, the documents kept every 250 steps.
#
# Why a warm-up of 250 steps (and not 300), chosen before training: 250 is the span in which
# round 12 lost the recall and the interval at which the documents are kept, so the first kept
# length (step 250) stands exactly where the warm-up ends, at the peak rate, and tells directly
# whether the same 250 steps taken gently keep what round 12's lost (its step 250: near recall
# 0.603); with 300 the first kept length would sit inside the warm-up and compare with nothing.
#
# The lengths 250, 500, 750, 1000, 1250 and 1500 are each calibrated by the "chords" measure on
# the 120 validation pieces nearest the held-out source (validate.py --calibrate chords, which
# reads the validation split only) and one of them is chosen by those near validation figures
# alone, by round 12's rule, written here before any of them was known:
#   1. only lengths whose near note F1 (validate.py, three decimals) is at least round 3's 0.529;
#   2. among those, the lengths naming at least round 3's 82.6 % of the near chord regions right
#      if there is any, else all of step 1's;
#   3. of these, the highest near note recall; a tie (three decimals) to the most near regions
#      named right, then to the shorter length;
#   if no length passes step 1, the one of the highest near note F1 (a tie, three decimals, to the
#   highest near recall, then to the shorter length).
# Only the chosen length is measured on the held-out source, once, after its documents and the
# validation figures of every length were committed.
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training

# The data is round r11's as it stands ($DATA/r11/mix, $DATA/validation, $DATA/test,
# $DATA/measure-freepats: rounds/r11/commands.sh; $DATA/r12/near, the folder of links to the 120
# near validation pieces: rounds/r12/commands.sh). The build (detect_files, orvelle_render,
# test_detect; about a minute from the shared cache) ran before training.
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files orvelle_render test_detect)
/usr/bin/python3 -m unittest test_schedule test_calibration
mkdir -p "$DATA/r13" "$DATA/logs"

# Training, 6 threads at nice 5 (the machine was shared with other helpers' builds and profiles):
# a fixed 1500 steps, the first 250 of them warming the rate up from zero, then the cosine over
# the 1250 left; the documents written every 250 steps into $DATA/r13/weights/step-<step>.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 nice -n 5 ./train.py --data "$DATA/r11/mix" --out "$DATA/r13/weights" \
    --start-from rounds/r3 --steps 1500 --warmup 250 --keep-every 250 \
    --lr 5e-5 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3 \
    --seed 53 --checkpoint "$DATA/r13/training.pt" \
    --family-weight piano=1.5 --family-weight guitar=1.5 --family-weight strings=1.2 \
    --calibrate-by chords --threads 6 --jobs 6 2> "$DATA/logs/r13-train.log" &
training=$!
# Its own calibration of the step-1500 documents after the steps is stopped as soon as they are
# written (below) (round 12's was killed by the kernel for memory): it would hold the training set's
# memory through the calibrations below, and every length, 1500 too, is calibrated by validate.py
# from its written documents, the same calibration (train.calibrate, reading the same 120 near
# validation pieces; %.9g in the documents gives back every float32 weight exactly).
# It read its pieces in 384 s (2080 pieces, 21.8 hours) and ran 1500 steps in 934 s (0.33 to
# 1.01 s a step as the machine's load went from 9 to 18).

# The calibrations (each validate.py holds about 4.7 GB; the machine has 23 GB, shared with other
# helpers' builds and profiles), at most three at once: 250 and 500 at nice 10 beside training's
# last steps, on the folder of links to the 120 near validation pieces ($DATA/r12/near: the
# calibration reads no other, so it chooses the same offsets), their figures over all 167 pieces
# from validate.py on the calibrated documents after them; the others on every validation piece
# (the report after the calibration covers all 167). 1000 ran twice and was killed by the kernel
# for memory both times while four calibrations ran (the first beside 250, 500 and 750, the
# second as 250 and 500 were writing their reports); its third run, alone beside 1250 and 1500
# at first, is the one kept (the same documents give the same offsets).
calibrate() {   # length, validation data, nice, report
    OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 nice -n "$3" ./validate.py --data "$2" --weights "$DATA/r13/weights/step-$1" \
        --calibrate chords --out "$DATA/r13/calibrated-$1" --jobs 3 --threads 1 \
        > "$DATA/r13/$4" 2> "$DATA/r13/calibration-$1.log"
}
every() {   # the figures of calibrated documents over all 167 validation pieces
    OMP_NUM_THREADS=3 nice -n 5 ./validate.py --data "$DATA" --weights "$DATA/r13/calibrated-$1" --jobs 3 --threads 3 \
        > "$DATA/r13/validate-$1.txt"
}
until [ -d "$DATA/r13/weights/step-500" ]; do sleep 5; done
calibrate 250 "$DATA/r12/near" 10 validate-250-near.txt & c250=$!
calibrate 500 "$DATA/r12/near" 10 validate-500-near.txt & c500=$!
until grep -q "wrote the documents of step 1500" "$DATA/logs/r13-train.log"; do sleep 5; done
kill "$training"; wait "$training" || true
calibrate 750 "$DATA" 5 validate-750.txt & c750=$!
wait "$c250" "$c500"
calibrate 1250 "$DATA" 5 validate-1250.txt &
calibrate 1500 "$DATA" 5 validate-1500.txt &
wait "$c750"
calibrate 1000 "$DATA" 5 validate-1000.txt &
every 250
every 500
wait

# The chosen length (250 steps, by the rule above: the only length whose near note F1 reaches
# round 3's 0.529 (0.5288; 500: 0.522, 750: 0.527, 1000: 0.527, 1250: 0.527, 1500: 0.526), and it
# names 84.8 % of the near regions right) into the round's folder, its figures over every
# validation piece, and the documents with the validation table of every length committed before
# any held-out figure.
cp "$DATA"/r13/calibrated-250/cnn_*_model.json rounds/r13/
(cd rounds/r13 && sha256sum cnn_*_model.json > weights.sha256)
cp "$DATA/r13/calibration-250.log" rounds/r13/calibration.log
OMP_NUM_THREADS=2 ./validate.py --data "$DATA" --weights rounds/r13 --jobs 4 --threads 2 > rounds/r13/validate-r13.txt
cp rounds/r13/cnn_*_model.json ../../resources/models/
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)

# The measures, once, after that commit.
OMP_NUM_THREADS=3 ./evaluate.py --data "$DATA" --weights rounds/r13 --threads 3 > rounds/r13/evaluate.txt &
evaluation=$!
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r13/measure.txt
wait "$evaluation"
# It finds 91 of the held-out chords against round 3's 89, but organ falls 12 -> 7 (more than two
# down) and note F1 over all is 0.527 against round 3's 0.540: not shipped. resources/models keeps
# round 3's documents.
git -C ../.. checkout resources/models
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)
