#!/usr/bin/env bash
# Round 15: the held weight parted. Rounds 12 to 14 fine-tuned round 3 on its own pieces and each
# lost near note recall (0.632 -> about 0.60-0.61) toward precision, with a warm-up or without and
# with lighter ghosts. The weight left untried is the held weight, which train.loss_of applied to
# two things at once: the onset negatives inside a held note and every note-activity positive.
# train.py --held-onset-weight now weighs the first alone (test_loss.py); the note positives keep
# --held-weight. This round is round 13's with one change, the held-onset weight: from round 3's
# documents (rounds/r3, the shipped ones, with a fresh optimiser) on round 3's own training pieces
# and draws ($DATA/r11/mix, which rounds/r11/commands.sh made: seeds 0-719, 20000-20179,
# 30000-30479 and 40000-40699, 2080 pieces; piano and guitar drawn 1.5 times as often, strings
# 1.2), peak learning rate 5e-5 warmed up from zero over 250 steps, a new seed (55), 1500 steps,
# the documents kept every 250 steps.
#
# The loss weights, chosen before training:
#   --held-onset-weight 2 (round 3: 4, through --held-weight). It multiplies only negatives: the
#     onset cells inside a sounding note away from its onset, where a chord's held notes (a
#     decaying piano, a swelling string, a re-struck pipe) put onset-like energy. At 4 they weigh
#     as much as an onset positive (4), so a fine-tune learns to doubt onsets wherever a note is
#     already held, which is where a chord's later voices and re-struck notes begin: the lost
#     recall. 2 is half of that, the weight the first trainings used (train.py's default) while
#     held notes split in their decay were their main false notes; lighter (1.5, 1) would reopen
#     those splits, piano's largest fault and the family of the most held-out chords, so it is 2.
#   --held-weight 4 (kept): it now multiplies only the note-activity positives (4:1 against the
#     plain negatives, as in round 3), so the note output is trained as round 3's was.
#   --ghost-weight 4, --harmonic-weight 2, --bass-weight 3 (kept, round 3's).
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
# test_detect) ran before training.
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files orvelle_render test_detect)
/usr/bin/python3 -m unittest test_loss test_schedule test_calibration
mkdir -p "$DATA/r15" "$DATA/logs"

# Training, 6 threads at nice 5: a fixed 1500 steps, the first 250 of them warming the rate up
# from zero, then the cosine over the 1250 left; the documents written every 250 steps into
# $DATA/r15/weights/step-<step>.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 nice -n 5 ./train.py --data "$DATA/r11/mix" --out "$DATA/r15/weights" \
    --start-from rounds/r3 --steps 1500 --warmup 250 --keep-every 250 \
    --lr 5e-5 --ghost-weight 4 --held-weight 4 --held-onset-weight 2 --harmonic-weight 2 --bass-weight 3 \
    --seed 55 --checkpoint "$DATA/r15/training.pt" \
    --family-weight piano=1.5 --family-weight guitar=1.5 --family-weight strings=1.2 \
    --calibrate-by chords --threads 6 --jobs 6 2> "$DATA/logs/r15-train.log" &
training=$!
# It read its pieces in 382 s and ran steps at 0.32 to 2.46 s a step (other helpers' builds and
# profiles beside it) until the kernel killed it for memory after step 900 (training about 7.6 GB,
# the step-250 and step-500 calibrations about 4.4 GB each, and the other helpers' compilers and
# profilers); the documents of steps 250, 500 and 750 and the checkpoint of step 750 were written.
# It was run again with the same command, which resumed from the checkpoint of step 750 (the
# batches after it drawn from seed 55 + 750, as train.py draws after a resume); it read its pieces
# in 472 s and ran the 750 steps left in 286 s. So the documents of 250, 500 and 750 are the first
# run's, those of 1000, 1250 and 1500 the resumed run's.
cp "$DATA/logs/r15-train.log" "$DATA/logs/r15-train-killed.log"
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 nice -n 5 ./train.py --data "$DATA/r11/mix" --out "$DATA/r15/weights" \
    --start-from rounds/r3 --steps 1500 --warmup 250 --keep-every 250 \
    --lr 5e-5 --ghost-weight 4 --held-weight 4 --held-onset-weight 2 --harmonic-weight 2 --bass-weight 3 \
    --seed 55 --checkpoint "$DATA/r15/training.pt" \
    --family-weight piano=1.5 --family-weight guitar=1.5 --family-weight strings=1.2 \
    --calibrate-by chords --threads 6 --jobs 6 2> "$DATA/logs/r15-train.log" &
training=$!
# Its own calibration of the step-1500 documents after the steps was stopped as soon as they were
# written (every length, 1500 too, is calibrated by validate.py from its written documents, the
# same train.calibrate on the same 120 near validation pieces).

# The calibrations (each validate.py holds about 4.7 GB), all on the folder of links to the 120
# near validation pieces ($DATA/r12/near), in this order as the documents and the memory allowed:
# 250 and 500 at nice 10 (3 processes, 2 threads) beside the first run's steps; after the kill at
# most one beside a training and three without: 750 at nice 10 beside the resumed run's steps,
# 1000 and 1250 at nice 5 (4 processes, 3 threads) once it was stopped, 1500 as 750 ended (round
# 16's training started beside it as 1000 and 1250 ended).
calibrate() {   # length, nice, processes, threads
    OMP_NUM_THREADS=$4 OPENBLAS_NUM_THREADS=$4 nice -n "$2" ./validate.py --data "$DATA/r12/near" --weights "$DATA/r15/weights/step-$1" \
        --calibrate chords --out "$DATA/r15/calibrated-$1" --jobs "$3" --threads "$4" \
        > "$DATA/r15/validate-$1-near.txt" 2> "$DATA/r15/calibration-$1.log"
}
calibrate 250 10 3 2 &
calibrate 500 10 3 2 &
wait
calibrate 750 10 3 2 &
until grep -q "wrote the documents of step 1500" "$DATA/logs/r15-train.log"; do sleep 5; done
kill "$training"; wait "$training" || true
calibrate 1000 5 4 3 &
calibrate 1250 5 4 3 &
wait -n
calibrate 1500 5 4 3 &
wait

# The chosen length (250 steps, by the rule above: the only length whose near note F1 reaches
# round 3's 0.529 (0.5294; 500: 0.5271, 750: 0.5225, 1000: 0.5282, 1250: 0.5252, 1500: 0.5249),
# and it names 84.5 % of the near regions right, at least round 3's 82.6 %) into the round's
# folder; the documents with the validation table of every length committed before any held-out
# figure.
cp "$DATA"/r15/calibrated-250/cnn_*_model.json rounds/r15/
(cd rounds/r15 && sha256sum cnn_*_model.json > weights.sha256)
cp "$DATA/r15/calibration-250.log" rounds/r15/calibration.log
cp rounds/r15/cnn_*_model.json ../../resources/models/
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)

# The measures, once, after that commit.
OMP_NUM_THREADS=3 nice -n 5 ./evaluate.py --data "$DATA" --weights rounds/r15 --threads 3 > rounds/r15/evaluate.txt &
evaluation=$!
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r15/measure.txt
wait "$evaluation"
# It finds 86 of the held-out chords against round 3's 89, organ falls 12 -> 7 (more than two
# down) and note F1 over all is 0.523 against round 3's 0.540: not shipped. resources/models keeps
# round 3's documents.
git -C ../.. checkout resources/models
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)
# The chosen length's report over the near pieces (its calibration's) is kept as
# rounds/r15/validate-r15-near.txt; its figures over all 167 validation pieces were taken only
# after the held-out measures (below: round 16's calibrations held the three slots until then).
sed "s|^$DATA/|\$DATA/|" "$DATA/r15/validate-250-near.txt" > rounds/r15/validate-r15-near.txt

# After the held-out measures of both rounds, with no training and no calibration left, the chosen
# documents' figures over all 167 validation pieces (they chose nothing).
OMP_NUM_THREADS=3 OPENBLAS_NUM_THREADS=3 nice -n 5 ./validate.py --data "$DATA" --weights rounds/r15 --jobs 4 --threads 3 > rounds/r15/validate-r15.txt
