#!/usr/bin/env bash
# Round 16: the weak families drawn more often. On the held-out source strings find 4 of the MIDI
# run's 27 chords and organ 12 of 28 (round 3); every fine-tune since has kept round 3's draws
# (piano and guitar 1.5, strings 1.2). This round is round 13's with one change, the family
# weights: from round 3's documents (rounds/r3, the shipped ones, with a fresh optimiser) on round
# 3's own training pieces ($DATA/r11/mix, which rounds/r11/commands.sh made: seeds 0-719,
# 20000-20179, 30000-30479 and 40000-40699, 2080 pieces), round 3's loss weights exactly (ghosts 4,
# held 4 on the note positives and on the onset negatives inside held notes, played harmonics 2,
# a chord's bass 3), peak learning rate 5e-5 warmed up from zero over 250 steps, a new seed (56),
# 1500 steps, the documents kept every 250 steps.
#
# The family weights, chosen before training: piano 2, guitar 2, strings 2.5, organ 2.5 (electric
# piano and pad 1). Pieces are drawn by their length times the weight. The 2080 pieces hold piano
# 1.69 h (150 pieces), guitar 1.50 h (150), electric piano 4.81 h (470), organ 4.94 h (470: 0.94 h
# GrandOrgue's pipes, 0.90 h with octave ranks, 0.86 h setBfree's tonewheels, 0.60 h Orvelle's
# Gospel Organ, 1.65 h the six training soundfonts), strings 4.92 h (470: 1.92 h Orvelle's string
# presets, 3.00 h the six soundfonts), pad 3.93 h (370). Round 3's weights draw strings 24.2 % of
# the time and organ 20.3 %; these draw them 30.9 % and 31.1 %, half as often again for strings
# and over half as often again for organ, without giving their sources different shares. Piano and
# guitar go to 2 so that they keep most of their share (10.4 -> 8.5 %, 9.2 -> 7.5 %): they hold 46
# of round 3's 89 held-out chords, and a family more than two chords down keeps a round from
# shipping. The share the weak families gain comes from electric piano (19.7 -> 12.1 %) and pad
# (16.1 -> 9.9 %; its audio run already shows 1.46x the chords the MIDI run does).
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
mkdir -p "$DATA/r16" "$DATA/logs"

# Training, 6 threads at nice 5, started as soon as round 15's training was stopped (round 15's
# calibrations ran beside it): a fixed 1500 steps, the first 250 of them warming the rate up from
# zero, then the cosine over the 1250 left; the documents written every 250 steps into
# $DATA/r16/weights/step-<step>.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 nice -n 5 ./train.py --data "$DATA/r11/mix" --out "$DATA/r16/weights" \
    --start-from rounds/r3 --steps 1500 --warmup 250 --keep-every 250 \
    --lr 5e-5 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3 \
    --seed 56 --checkpoint "$DATA/r16/training.pt" \
    --family-weight piano=2 --family-weight guitar=2 --family-weight strings=2.5 --family-weight organ=2.5 \
    --calibrate-by chords --threads 6 --jobs 6 2> "$DATA/logs/r16-train.log" &
training=$!
# It read its pieces in 386 s and ran 1500 steps in 636 s (0.34 to 0.76 s a step). Its own
# calibration of the step-1500 documents after the steps was stopped as soon as they were written
# (every length, 1500 too, is calibrated by validate.py from its written documents).

# The calibrations (each validate.py holds about 4.7 GB), all on the folder of links to the 120
# near validation pieces ($DATA/r12/near): at most one beside the training (round 15's first
# training was killed for memory beside two), three without: 250 at nice 10 (3 processes, 2
# threads) beside its steps, then 500 and 750, and 1000, 1250 and 1500 as slots freed, at nice 5
# (4 processes, 3 threads).
calibrate() {   # length, nice, processes, threads
    OMP_NUM_THREADS=$4 OPENBLAS_NUM_THREADS=$4 nice -n "$2" ./validate.py --data "$DATA/r12/near" --weights "$DATA/r16/weights/step-$1" \
        --calibrate chords --out "$DATA/r16/calibrated-$1" --jobs "$3" --threads "$4" \
        > "$DATA/r16/validate-$1-near.txt" 2> "$DATA/r16/calibration-$1.log"
}
until grep -q "wrote the documents of step 250" "$DATA/logs/r16-train.log"; do sleep 5; done
calibrate 250 10 3 2 &
until grep -q "wrote the documents of step 1500" "$DATA/logs/r16-train.log"; do sleep 5; done
kill "$training"; wait "$training" || true
calibrate 500 5 4 3 &
calibrate 750 5 4 3 &
for length in 1000 1250 1500; do wait -n; calibrate "$length" 5 4 3 & done
wait

# The chosen length (250 steps, by the rule above: the only length whose near note F1 reaches
# round 3's 0.529 (0.5293; 500: 0.5273, 750: 0.5255, 1000: 0.5245, 1250: 0.5230, 1500: 0.5253),
# and it names 84.7 % of the near regions right, at least round 3's 82.6 %) into the round's
# folder, with its report over the near pieces (its calibration's; its figures over all 167
# validation pieces were taken after the held-out measures, below); the documents with the validation table
# of every length committed before any held-out figure.
cp "$DATA"/r16/calibrated-250/cnn_*_model.json rounds/r16/
(cd rounds/r16 && sha256sum cnn_*_model.json > weights.sha256)
cp "$DATA/r16/calibration-250.log" rounds/r16/calibration.log
sed "s|^$DATA/|\$DATA/|" "$DATA/r16/validate-250-near.txt" > rounds/r16/validate-r16-near.txt
cp rounds/r16/cnn_*_model.json ../../resources/models/
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)

# The measures, once, after that commit.
OMP_NUM_THREADS=3 nice -n 5 ./evaluate.py --data "$DATA" --weights rounds/r16 --threads 3 > rounds/r16/evaluate.txt &
evaluation=$!
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r16/measure.txt
wait "$evaluation"
# It finds 87 of the held-out chords against round 3's 89 (no family more than two down: organ
# 12 -> 10, strings 4 -> 3, pads 16 -> 14) and note F1 over all is 0.519 against round 3's 0.540:
# not shipped. resources/models keeps round 3's documents.
git -C ../.. checkout resources/models
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)

# After the held-out measures of both rounds, with no training and no calibration left, the chosen
# documents' figures over all 167 validation pieces (they chose nothing).
OMP_NUM_THREADS=3 OPENBLAS_NUM_THREADS=3 nice -n 5 ./validate.py --data "$DATA" --weights rounds/r16 --jobs 4 --threads 3 > rounds/r16/validate-r16.txt
