#!/usr/bin/env bash
# Round 0: the weights shipped before the rounds were kept here (resources/models until round 1
# was measured). They were trained by the scripts of their time on TimGM6mb and MuseScore
# General HQ only (RESULTS.md: "The committed weights on the earlier split"); that data set is
# no longer drawn the same way, so only their measure is repeated here.
set -euo pipefail
: "${DATA:?a folder outside git}" "${BUILD:?the build folder}"
cd "$(dirname "$0")/../.."   # tools/training
export OMP_NUM_THREADS=3 OPENBLAS_NUM_THREADS=3

# The held-out material: freepats through timidity only (seeds 100000 to 100059 and the chord
# measure's 200000 to 200035); the training and validation pieces of the same call are those of
# round 1.
./dataset.py --out "$DATA" --train 720 --validation 48 --test 60 --jobs 7
./measure_set.py --out "$DATA/measure-freepats" --jobs 2

# The measures, once, with the round's documents (the program embeds resources/models: copy the
# round's documents there and rebuild detect_files before measure.py).
./evaluate.py --data "$DATA" --weights rounds/r0 --threads 3 > rounds/r0/evaluate.txt
cp rounds/r0/cnn_*_model.json ../../resources/models/
(cd ../.. && ORVELLE_JOBS=5 ./scripts/build.sh detect_files)
./measure.py --pieces "$DATA/measure-freepats" --program "$BUILD/bench/detect_files" --out rounds/r0/measure.txt
