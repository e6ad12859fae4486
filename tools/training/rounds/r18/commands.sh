#!/usr/bin/env bash
# Round 18: no training; a calibration that holds round 3's near recall.
# Rounds 12 to 17 each lost held-out note recall (0.587 to 0.612 against round 3's 0.644), and
# every calibration of theirs by the "chords" measure settled at near note recall 0.600 to 0.610
# against round 3's 0.632: within the measure's note F1 hold, precision bought the regions. This
# round calibrates by the "recall" measure (validate.py --calibrate recall): the same coordinate
# search and offsets as "chords" (note bias -6.0 to +1.5, onset bias -2.0 to +6.0, note bias
# again), choosing at each pass, among the offsets whose near note F1 is within 0.005 of the best
# seen and whose near note recall is at least round 3's 0.632, the one naming the most near chord
# regions right; if no offset within the hold reaches 0.632, the one of the highest near recall
# within the hold.
#
# Seven documents are calibrated so, on the folder of links to the 120 validation pieces nearest
# the held-out source ($DATA/r12/near; validation seeds only): round 3's own (rounds/r3) and round
# 17's six kept lengths ($DATA/r17/weights/step-250 ... step-1500, as train.py wrote them, before
# any calibration). One of the seven is chosen by the near validation figures of its calibration
# alone (validate.py's report, three decimals), by this rule, written here before any of them was
# known:
#   1. only those whose near note F1 is at least round 3's 0.529;
#   2. among those, the ones naming at least round 3's 82.6 % of the near chord regions right if
#      there is any, else all of step 1's;
#   3. of these, the highest near note recall; a tie to the most near regions named right, then
#      to the earlier (round 3's own first, then the shorter length);
#   if none passes step 1, the one of the highest near note F1 (a tie to the highest near recall,
#   then to the earlier).
# If the chosen one is round 3's own documents with round 3's biases unchanged, it is round 3 and
# no held-out figure is taken. Otherwise only the chosen one is measured on the held-out source,
# once, after its documents and the validation figures of all seven were committed.
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training
mkdir -p "$DATA/r18" "$DATA/logs"

# The build (detect_files, orvelle_render, test_detect; from the shared cache).
(cd ../.. && ORVELLE_WERROR=ON ORVELLE_JOBS=4 ./scripts/build.sh detect_files orvelle_render test_detect)

# The calibrations (each validate.py holds about 4.7 GB): at most three at once, nice 5, four
# processes of three threads each; as one ends the next starts.
calibrate() {   # name, documents
    OMP_NUM_THREADS=3 OPENBLAS_NUM_THREADS=3 nice -n 5 ./validate.py --data "$DATA/r12/near" --weights "$2" \
        --calibrate recall --out "$DATA/r18/calibrated-$1" --jobs 4 --threads 3 \
        > "$DATA/r18/validate-$1-near.txt" 2> "$DATA/r18/calibration-$1.log"
}
calibrate r3 rounds/r3 &
calibrate 250 "$DATA/r17/weights/step-250" &
calibrate 500 "$DATA/r17/weights/step-500" &
# At 22:00 UTC the kernel's out-of-memory killer ended round 3's calibration (another helper's
# tests had taken the memory), in its onset pass; its half-written log was dropped and it was run
# again from the start. From then on each next calibration waited for a slot and for 6 GB free.
wait -n || true
calibrate r3 rounds/r3 &
for length in 750 1000 1250 1500; do
    until [ "$(jobs -rp | wc -l)" -lt 3 ] && [ "$(awk '/MemAvailable/ {print int($2 / 1048576)}' /proc/meminfo)" -ge 6 ]; do sleep 5; done
    calibrate "$length" "$DATA/r17/weights/step-$length" &
    sleep 60
done
wait
# The calibrations ran 21:51 to 22:34 UTC (round 3's second run 22:01 to 22:15; 750 22:09 to
# 22:22, 1000 22:10 to 22:24, 1250 22:15 to 22:27, 1500 22:22 to 22:34).
#
# The rule chose round 3's own documents: only they and the 250 steps reach a near note F1 of
# 0.529 (round 3 0.530, 250 0.529; 500 0.526, 750 0.522, 1000 0.522, 1250 0.521, 1500 0.521),
# both name at least 82.6 % of the near regions right (82.6 %, 84.3 %), and round 3's near recall
# is the higher (0.632 against 0.616). The recall measure left all three of round 3's biases as
# they were (offsets +0.0 +0.0 +0.0; its documents are round 3's to the byte), so the chosen one
# is round 3 itself and, by the rule, no held-out figure was taken: round 3's are
# rounds/r3/evaluate.txt and rounds/r3/measure.txt. resources/models keeps round 3's documents.
cp "$DATA"/r18/calibrated-r3/cnn_*_model.json rounds/r18/
(cd rounds/r18 && sha256sum cnn_*_model.json > weights.sha256)
cmp rounds/r18/weights.sha256 rounds/r3/weights.sha256
cp "$DATA/r18/calibration-r3.log" rounds/r18/calibration.log
sed "s|^$DATA/|\$DATA/|" "$DATA/r18/validate-r3-near.txt" > rounds/r18/validate-r18-near.txt
