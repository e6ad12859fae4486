#!/usr/bin/env bash
# Round 24: no training, no new calibration; round 3's own documents as round 23's chords
# calibration on quarter steps set their biases (offsets -0.25 -0.75 +0.00 from round 3's own:
# near note F1 0.527, precision 0.471, recall 0.597; 86.6 % of the 528 near chord regions named
# right, the most of any documents calibrated so far, against 82.6 % as shipped). Round 23's rule
# chose these documents and so took no held-out figure; this round asks whether the near regions
# bought by precision carry over at round 3's own weights. Written after round 23's near figures
# and before any held-out figure of these documents; there is no choice to make:
#   the one candidate is measured on the held-out source once, after its documents and this rule
#   are committed, and it ships only by the rule of every round: more chords than round 3's 89, no
#   family more than two chords down, note F1 over all at least round 3's 0.540.
set -euo pipefail
: "${DATA:?a folder outside git}"
cd "$(dirname "$0")/../.."   # tools/training

# The documents: round 23's chosen ones (round 3's weights with the new biases).
cp rounds/r23/cnn_*_model.json rounds/r24/
(cd rounds/r24 && sha256sum cnn_*_model.json > weights.sha256)
cp rounds/r23/calibration.log rounds/r24/calibration.log
