#!/usr/bin/env bash
# Round 14: do lighter negative weights keep the near recall that every fine-tune of round 3 has
# lost? Rounds 12 and 13 fine-tuned round 3 on its own pieces with round 3's loss weights and the
# near note recall fell from 0.632 to about 0.60-0.61 within the first 250 steps, with a warm-up
# or without. This round is round 13's with one change, the ghost weight: from round 3's documents
# (rounds/r3, the shipped ones, with a fresh optimiser) on round 3's own training pieces and
# draws ($DATA/r11/mix, which rounds/r11/commands.sh made: seeds 0-719, 20000-20179, 30000-30479
# and 40000-40699, 2080 pieces; piano and guitar drawn 1.5 times as often, strings 1.2), peak
# learning rate 5e-5 warmed up from zero over 250 steps (train.py --warmup 250), a new seed (54),
# 1500 steps, the documents kept every 250 steps.
#
# The loss weights, chosen before training from what each multiplies in train.loss_of:
#   --ghost-weight 2 (round 3: 4). It multiplies only negatives: the cells an octave, a twelfth or
#     two octaves above a sounding note or an octave below it that are no note themselves, in the
#     note output and in the onset output alike. These are the negatives that sit where a chord's
#     own notes put energy, so they are the ones that teach the networks to doubt a played note's
#     neighbours; halving them is the lighter negative side this round tests.
#   --held-weight 4 (kept as round 3's). It multiplies two things at once: the onset negatives
#     inside a held note AND every note-activity positive (note_weight = 1 + (held - 1) * note_t
#     on the note output). Lowering it would not only lighten a negative but halve the weight of
#     the note output's positives against its plain negatives (4:1 to 2:1), leaning the note
#     output further towards the negatives, the opposite of what this round tests; the two cannot
#     be parted without a new option, and this round changes the weights only. So it stays 4.
#   --harmonic-weight 2 and --bass-weight 3 (kept): they multiply positives (played notes at a
#     harmonic of another, a chord's lowest note), not negatives.
# With ghosts at 2 the note output's ghost cells weigh 2 against its positives' 4 (round 3: 4 to
# 4), the onset output's 2 against the onset positives (round 3: 4).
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
# test_detect) ran beside the reading of the pieces.
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files orvelle_render test_detect)
mkdir -p "$DATA/r14" "$DATA/logs"

# Training, 6 threads at nice 5: a fixed 1500 steps, the first 250 of them warming the rate up
# from zero, then the cosine over the 1250 left; the documents written every 250 steps into
# $DATA/r14/weights/step-<step>.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 nice -n 5 ./train.py --data "$DATA/r11/mix" --out "$DATA/r14/weights" \
    --start-from rounds/r3 --steps 1500 --warmup 250 --keep-every 250 \
    --lr 5e-5 --ghost-weight 2 --held-weight 4 --harmonic-weight 2 --bass-weight 3 \
    --seed 54 --checkpoint "$DATA/r14/training.pt" \
    --family-weight piano=1.5 --family-weight guitar=1.5 --family-weight strings=1.2 \
    --calibrate-by chords --threads 6 --jobs 6 2> "$DATA/logs/r14-train.log" &
training=$!
# It read its pieces in about 380 s (2080 pieces) and ran 1500 steps in 510 s (0.31 to 0.35 s a
# step). Its own calibration of the step-1500 documents after the steps was stopped as soon as
# they were written (below), as in round 13: it would hold the training set's memory through the
# calibrations, and every length, 1500 too, is calibrated by validate.py from its written
# documents (the same train.calibrate on the same 120 near validation pieces; %.9g in the
# documents gives back every float32 weight exactly).

# The calibrations (each validate.py holds about 4.7 GB; the machine has 23 GB, shared with other
# helpers' builds), at most three at once and at most two beside training: 250 and 500 at nice 10
# as soon as their documents were written, beside training's later steps; 750 as training was
# stopped; 1000, 1250 and 1500 each as a calibration before it ended. All on the folder of links
# to the 120 near validation pieces ($DATA/r12/near: the calibration reads no other, so it
# chooses the same offsets); the figures over all 167 validation pieces come from validate.py on
# the calibrated documents after them. The calibrations after training ran with 4 processes and
# 3 threads each (the offsets they try and the figures do not depend on the thread count).
calibrate() {   # length, validation data, nice, report, processes, threads
    OMP_NUM_THREADS=$6 OPENBLAS_NUM_THREADS=$6 nice -n "$3" ./validate.py --data "$2" --weights "$DATA/r14/weights/step-$1" \
        --calibrate chords --out "$DATA/r14/calibrated-$1" --jobs "$5" --threads "$6" \
        > "$DATA/r14/$4" 2> "$DATA/r14/calibration-$1.log"
}
every() {   # the figures of calibrated documents over all 167 validation pieces
    OMP_NUM_THREADS=3 nice -n 5 ./validate.py --data "$DATA" --weights "$DATA/r14/calibrated-$1" --jobs 3 --threads 3 \
        > "$DATA/r14/validate-$1.txt"
}
until grep -q "wrote the documents of step 250" "$DATA/logs/r14-train.log"; do sleep 5; done
calibrate 250 "$DATA/r12/near" 10 validate-250-near.txt 3 2 & c250=$!
until grep -q "wrote the documents of step 500" "$DATA/logs/r14-train.log"; do sleep 5; done
calibrate 500 "$DATA/r12/near" 10 validate-500-near.txt 3 2 & c500=$!
until grep -q "wrote the documents of step 1500" "$DATA/logs/r14-train.log"; do sleep 5; done
kill "$training"; wait "$training" || true
calibrate 750 "$DATA/r12/near" 5 validate-750-near.txt 4 3 &
wait -n
calibrate 1000 "$DATA/r12/near" 5 validate-1000-near.txt 4 3 &
wait -n
calibrate 1250 "$DATA/r12/near" 5 validate-1250-near.txt 4 3 &
wait -n
calibrate 1500 "$DATA/r12/near" 5 validate-1500-near.txt 4 3 &
wait
# The step-1000 calibration was killed by the kernel for memory in its last note pass (the
# machine's other helpers were building beside three validate.py); its second run, with 5
# processes and 3 threads and the first one's offsets so far (note -3.0, onset +2.5), is the one kept.
OMP_NUM_THREADS=3 OPENBLAS_NUM_THREADS=3 nice -n 5 ./validate.py --data "$DATA/r12/near" --weights "$DATA/r14/weights/step-1000" \
    --calibrate chords --out "$DATA/r14/calibrated-1000" --jobs 5 --threads 3 \
    > "$DATA/r14/validate-1000-near.txt" 2> "$DATA/r14/calibration-1000.log"
for length in 250 500 750 1500; do every "$length"; done

# The chosen length (1250 steps, by the rule above: no length reaches round 3's near note F1 of
# 0.529 (250: 0.522, 500: 0.527, 750: 0.526, 1000: 0.521, 1250: 0.527, 1500: 0.526); 500 and
# 1250 tie at the highest, 0.527, and the tie goes to the higher near recall, 1250's 0.610
# against 500's 0.605) into the round's folder, its figures over every validation piece, and the
# documents with the validation table of every length committed before any held-out figure.
cp "$DATA"/r14/calibrated-1250/cnn_*_model.json rounds/r14/
(cd rounds/r14 && sha256sum cnn_*_model.json > weights.sha256)
cp "$DATA/r14/calibration-1250.log" rounds/r14/calibration.log
OMP_NUM_THREADS=2 nice -n 5 ./validate.py --data "$DATA" --weights rounds/r14 --jobs 3 --threads 2 > rounds/r14/validate-r14.txt
cp rounds/r14/cnn_*_model.json ../../resources/models/
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)

# The measures, once, after that commit.
OMP_NUM_THREADS=3 ./evaluate.py --data "$DATA" --weights rounds/r14 --threads 3 > rounds/r14/evaluate.txt &
evaluation=$!
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r14/measure.txt
wait "$evaluation"
# It finds 89 of the held-out chords, round 3's count and not more, organ falls 12 -> 8 (more than
# two down) and note F1 over all is 0.522 against round 3's 0.540: not shipped. resources/models
# keeps round 3's documents.
git -C ../.. checkout resources/models
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)
