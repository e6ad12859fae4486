#!/usr/bin/env bash
# Round 23: no training; round 21's five lengths and round 3's own documents, each calibrated by
# the chords measure on quarter steps. Round 21 calibrated its lengths by the recall measure
# (near note recall at least 0.632), which took the most events: its 50 steps passed round 3's
# held-out note F1 (0.544) and lost chords (86 against 89); round 22 took its 150 steps, the most
# near regions right under that calibration, and lost more (85). The recall floor keeps events
# the chords cannot use; this round drops it and calibrates every candidate by the chords measure
# (validate.py --calibrate chords --grid-step 0.25: the most near chord regions named right with
# near note F1 within 0.005 of the best seen; note, onset, note bias, over the same ranges as the
# half steps in steps of 0.25), round 3's own documents among them, so that each is compared with
# round 3 under the same calibration.
#
# The candidates are round 21's documents as training wrote them, before round 21's calibration
# ($DATA/r21/weights/step-<N>, N = 50 .. 250; their note and onset documents differ by hash from
# round 21's calibrated ones in $DATA/r21/calibrated-<N>, the rest are the same; rounds/r21 and
# rounds/r22 hold the calibrated 50 and 150), and round 3's own documents (rounds/r3). All are
# calibrated on the folder of links to the 120 near validation pieces ($DATA/r12/near;
# validation seeds only). One is chosen by the near figures after calibration alone (validate.py's
# report: note F1 to three decimals, regions right to a tenth of a percent of the 528), by this
# rule, written here before any of them was known:
#   1. the candidates are the five lengths and round 3's own documents, each calibrated as above;
#   2. only those whose near note F1 after calibration is at least round 3's own under the same
#      calibration;
#   3. of these, the most near chord regions named right; a tie to the higher near note F1, then
#      to the shorter length (round 3's own counting as length 0).
# If round 3's own documents are chosen, the round is round 3 itself (with its biases as this
# calibration sets them, never measured): no held-out figure is taken. Otherwise only the chosen
# length is measured on the held-out source, once (evaluate.py, measure.py as round 22's
# commands.sh does), after its documents and every candidate's validation figures were committed,
# and it ships only by the rule: more chords than round 3's 89, no family more than two chords
# down, note F1 over all at least round 3's 0.540 (resources/models is left to the lead either way).
set -euo pipefail
: "${DATA:?a folder outside git}"
cd "$(dirname "$0")/../.."   # tools/training
mkdir -p "$DATA/r23"

# The calibrations, at nice 5 on four threads each; each validate.py holds about 4.7 GB, so at
# most three run at once and each starts only when at least 7 GB are available.
calibrate() {   # name, documents
    OMP_NUM_THREADS=4 OPENBLAS_NUM_THREADS=4 nice -n 5 ./validate.py --data "$DATA/r12/near" --weights "$2" \
        --calibrate chords --grid-step 0.25 --out "$DATA/r23/calibrated-$1" --jobs 4 --threads 4 \
        > "$DATA/r23/validate-$1-near.txt" 2> "$DATA/r23/calibration-$1.log"
}
for name in r3 50 100 150 200 250; do
    while [ "$(jobs -rp | wc -l)" -ge 3 ]; do wait -n || true; done
    until [ "$(free -g | awk '/^Mem:/ {print $7}')" -ge 7 ]; do sleep 10; done
    if [ "$name" = r3 ]; then calibrate r3 rounds/r3 & else calibrate "$name" "$DATA/r21/weights/step-$name" & fi
    sleep 60   # let it read its pieces before the memory is looked at again
done
wait
# The calibrations ran 03:30 to 04:23 UTC (round 3's own, 50 and 100 steps from 03:30, 150 and 200
# from 03:57, 250 from 04:01, on a machine shared with another helper's builds). Near figures
# after calibration (validate.py's reports; offsets note, onset, note from the documents' own
# biases; near note F1 to four decimals from the logs):
#   round 3's own (-0.25 -0.75 +0.00) note F1 0.527 (0.5267), precision 0.471, recall 0.597, 86.6 % of the regions;
#   50 steps  (-0.25 +0.25 +0.00) 0.531 (0.5311), 0.464, 0.621, 84.7 %;
#   100 steps (-0.50 +0.50 +0.00) 0.535 (0.5351), 0.470, 0.620, 84.7 %;
#   150 steps (-1.00 +1.75 +0.00) 0.533 (0.5334), 0.468, 0.620, 85.2 %;
#   200 steps (-1.50 +1.50 +0.00) 0.529 (0.5290), 0.478, 0.593, 86.4 %;
#   250 steps (-1.75 +2.50 +0.25) 0.533 (0.5326), 0.462, 0.629, 82.8 %.
# By the rule: every candidate's near note F1 is at least round 3's own 0.527 under the same
# calibration; the most near regions named right are round 3's own (86.6 %, 457 of 528, one more
# than the 200 steps' 456). Round 3's own documents are chosen: the round is round 3 itself, no
# held-out figure is taken, nothing ships, resources/models keeps round 3. The round's folder
# keeps the chosen documents as this calibration wrote them (round 3's with other output biases,
# never measured on the held-out source), their calibration's log and the reports of all six.
cp "$DATA"/r23/calibrated-r3/cnn_*_model.json rounds/r23/
(cd rounds/r23 && sha256sum cnn_*_model.json > weights.sha256)
cp "$DATA/r23/calibration-r3.log" rounds/r23/calibration.log
for name in r3 50 100 150 200 250; do
    sed "s|^$DATA/|\$DATA/|" "$DATA/r23/validate-$name-near.txt"; echo
done > rounds/r23/validate-r23-near.txt
