#!/usr/bin/env bash
# Round 17: round 3 fine-tuned on its own pieces plus strings and organ pieces it never heard.
# Rounds 12 to 16 fine-tuned round 3 (rounds/r3, the shipped documents) on its own 2080 training
# pieces five ways and each lost held-out recall; this round adds training pieces of the two
# families furthest off on the held-out source (strings find 4 of the MIDI run's 27 chords there,
# organ 12 of 28), by training sources only, and otherwise keeps round 16's schedule: from round
# 3's documents with a fresh optimiser, round 3's loss weights exactly (ghosts 4, held 4 on the
# note positives and on the onset negatives inside held notes, played harmonics 2, a chord's bass
# 3), peak learning rate 5e-5 warmed up from zero over 250 steps, a new seed (57), 1500 steps, the
# documents kept every 250 steps.
#
# The pieces ($DATA/r17/mix, 2680 training pieces, 28.2 hours):
#   - round 3's own 2080 ($DATA/r11/mix: seeds 0-719, 20000-20179, 30000-30479, 40000-40699;
#     21.8 h): piano 1.69 h (150 pieces), guitar 1.50 h (150), electric piano 4.81 h (470),
#     organ 4.94 h (470: GrandOrgue's pipes 0.94 h, with octave ranks 0.90 h, setBfree's
#     tonewheels 0.86 h, Orvelle's Gospel Organ 0.60 h, the six training soundfonts 1.65 h),
#     strings 4.92 h (470: Orvelle's string presets 1.92 h, the six soundfonts 3.00 h), pad 3.93 h;
#   - round 4's strings, rendered before and never in round 3's training (seeds 45000-45479, the
#     three in four that are strings): 360 pieces, 3.83 h (bowed.py's section 120 pieces 1.32 h,
#     Orvelle's string presets with their attack slowed 120 pieces 1.21 h, the six soundfonts
#     with vibrato and swells 120 pieces 1.29 h); round 4's pads are left out;
#   - new organ pieces of round 3's kind (legato progressions, long holds, voices entering one
#     after another), seeds 40700-41539, the two in seven that are organ: 240 pieces, 2.61 h
#     (GrandOrgue's pipes with octave and mutation ranks 96 pieces 1.08 h, setBfree's tonewheel
#     organ 96 pieces 1.03 h, the six soundfonts' organs 48 pieces 0.51 h). No round rendered
#     these seeds before (round 3's training range ended at 40699); they stay below round 4's
#     offset (45000) and below every validation (50000 and up), held-out (100000 and up), second
#     test (150000 and up) and chord measure (200000 and up) seed.
# Strings then hold 8.75 h and organ 7.56 h of the 28.2; 21.7 % of the draws fall on pieces round
# 3 never heard.
#
# The family weights, chosen before training: piano 2, guitar 2, strings 1.2 (electric piano,
# organ and pad 1). Pieces are drawn by their length times the weight. Round 3's weights (piano
# 1.5, guitar 1.5, strings 1.2) drew on its own pieces piano 10.4 %, guitar 9.2 %, electric piano
# 19.7 %, organ 20.3 %, strings 24.2 %, pad 16.1 %; on these pieces they would draw piano 8.0 %
# and guitar 7.1 %, the 6.4 new hours diluting the two families that hold 46 of round 3's 89
# held-out chords and its piano note F1 (and a family more than two chords down keeps a round
# from shipping). With piano and guitar at 2 they keep round 3's share (10.2 %, 9.0 %), and the
# new pieces take theirs from electric piano (14.5 %) and pad (11.9 %): organ 22.8 %, strings
# 31.7 %. The strings weight stays round 3's 1.2, so the strings and organ draws rise by the new
# pieces alone.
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
mkdir -p "$DATA/r17" "$DATA/logs"

# The build (detect_files, orvelle_render, test_detect; from the shared cache) beside the first
# reading.
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files orvelle_render test_detect)

# The new organ pieces: round 3's generator and sources from seed 40700 on, organ only (240 of
# the 840 seeds; five processes at nice 10, 53 s), started beside the build.
GRANDORGUE_PIPES="$DATA/grandorgue" nice -n 10 ./dataset.py --out "$DATA" --train 0 --validation 0 --test 0 \
    --round3-train 840 --first 700 --families organ --jobs 5 2> "$DATA/logs/r17-render.log"

# The check that the held-out source shares no recording with a training source (the soundfonts'
# sample data, the Salamander recordings, GrandOrgue's pipes, setBfree's tonewheels, bowed.py).
GRANDORGUE_PIPES="$DATA/grandorgue" SALAMANDER_SAMPLES="$DATA/npm/package/audio" nice -n 10 \
    /usr/bin/python3 ./source_overlap.py > "$DATA/r17/source_overlap.txt"

# The folder of links: round 3's 2080 (round 11's folder), round 4's strings, the new organs.
# The validation folder is the whole of $DATA/validation (167 pieces), as round 11's was.
mkdir -p "$DATA/r17/mix/train"
ln -sfn ../../validation "$DATA/r17/mix/validation"
for p in "$DATA"/r11/mix/train/*.npz; do ln -sf "$(readlink "$p")" "$DATA/r17/mix/train/$(basename "$p")"; done
/usr/bin/python3 -c "
import os, sys
import dataset
folder = sys.argv[1]
for s in list(range(45000, 45480)) + list(range(40700, 41540)):
    family = dataset.family_of(s)
    if (s >= 45000 and family == 'strings') or (s < 45000 and family == 'organ'):
        os.symlink('../../../train/%d.npz' % s, os.path.join(folder, '%d.npz' % s))
" "$DATA/r17/mix/train"

# Training, 6 threads at nice 5: a fixed 1500 steps, the first 250 of them warming the rate up
# from zero, then the cosine over the 1250 left; the documents written every 250 steps into
# $DATA/r17/weights/step-<step>.
OMP_NUM_THREADS=6 OPENBLAS_NUM_THREADS=6 nice -n 5 ./train.py --data "$DATA/r17/mix" --out "$DATA/r17/weights" \
    --start-from rounds/r3 --steps 1500 --warmup 250 --keep-every 250 \
    --lr 5e-5 --ghost-weight 4 --held-weight 4 --harmonic-weight 2 --bass-weight 3 \
    --seed 57 --checkpoint "$DATA/r17/training.pt" \
    --family-weight piano=2 --family-weight guitar=2 --family-weight strings=1.2 \
    --calibrate-by chords --threads 6 --jobs 6 2> "$DATA/logs/r17-train.log" &
training=$!
# It read its pieces in 472 s (2680 pieces, 101634 s of audio) and ran 1500 steps in 561 s (0.34
# to 0.56 s a step). Its own calibration of the step-1500 documents after the steps was stopped
# as soon as they were written (every length, 1500 too, is calibrated by validate.py from its
# written documents).

# The calibrations (each validate.py holds about 4.7 GB), all on the folder of links to the 120
# near validation pieces ($DATA/r12/near): at most one beside the training, three without: 250 at
# nice 10 (3 processes, 2 threads) beside its steps, then 500 and 750, and 1000, 1250 and 1500 as
# slots free, at nice 5 (4 processes, 3 threads).
calibrate() {   # length, nice, processes, threads
    OMP_NUM_THREADS=$4 OPENBLAS_NUM_THREADS=$4 nice -n "$2" ./validate.py --data "$DATA/r12/near" --weights "$DATA/r17/weights/step-$1" \
        --calibrate chords --out "$DATA/r17/calibrated-$1" --jobs "$3" --threads "$4" \
        > "$DATA/r17/validate-$1-near.txt" 2> "$DATA/r17/calibration-$1.log"
}
until grep -q "wrote the documents of step 250" "$DATA/logs/r17-train.log"; do sleep 5; done
calibrate 250 10 3 2 &
until grep -q "wrote the documents of step 1500" "$DATA/logs/r17-train.log"; do sleep 5; done
kill "$training"; wait "$training" || true
calibrate 500 5 4 3 &
calibrate 750 5 4 3 &
for length in 1000 1250 1500; do wait -n; calibrate "$length" 5 4 3 & done
wait
# The calibrations ran 21:06 to 21:39 UTC (250 beside the steps, 17 minutes; the others 11 to 12
# minutes, three at a time). Near note F1 after calibration (the logs): 250 0.5298, 500 0.5271,
# 750 0.5259, 1000 0.5261, 1250 0.5249, 1500 0.5245.

# The chosen length (250 steps, by the rule above: the only length whose near note F1 reaches
# round 3's 0.529, and it names 84.3 % of the near regions right, at least round 3's 82.6 %) into
# the round's folder, with its report over the near pieces (its calibration's); the documents with
# the validation table of every length committed before any held-out figure.
cp "$DATA"/r17/calibrated-250/cnn_*_model.json rounds/r17/
(cd rounds/r17 && sha256sum cnn_*_model.json > weights.sha256)
cp "$DATA/r17/calibration-250.log" rounds/r17/calibration.log
sed "s|^$DATA/|\$DATA/|" "$DATA/r17/validate-250-near.txt" > rounds/r17/validate-r17-near.txt

# The measures, once, after that commit (evaluate.py reads the round's folder; the program's
# audio run embeds resources/models, rebuilt meanwhile).
cp rounds/r17/cnn_*_model.json ../../resources/models/
OMP_NUM_THREADS=3 nice -n 5 ./evaluate.py --data "$DATA" --weights rounds/r17 --threads 3 > rounds/r17/evaluate.txt &
evaluation=$!
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files)
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r17/measure.txt
wait "$evaluation"
# It finds 89 of the held-out chords, as many as round 3 and not more, organ falls 12 -> 8 (more
# than two down) and note F1 over all is 0.522 against round 3's 0.540: not shipped.
# resources/models keeps round 3's documents; the detection tests run with them.
git -C ../.. checkout resources/models
# Beside the rebuild, with no training and no calibration left, the chosen documents' figures over
# all 167 validation pieces (they chose nothing).
OMP_NUM_THREADS=3 OPENBLAS_NUM_THREADS=3 nice -n 5 ./validate.py --data "$DATA" --weights rounds/r17 --jobs 4 --threads 3 > rounds/r17/validate-r17.txt &
validation=$!
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files test_detect)
(cd "$BUILD" && xvfb-run -a -s "-screen 0 1920x1080x24" ctest -j3 --output-on-failure -R '^detect')
wait "$validation"
