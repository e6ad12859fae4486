#!/usr/bin/python3
"""Writes the four weight documents, padded to their resource sizes, from a training checkpoint
(train.py --checkpoint; no validation calibration, for looking at a run before it ends) or from
a folder of documents.

  export_weights.py <checkpoint file | document folder> <output folder>
"""

import os
import sys

import torch

import evaluate
import model

if len(sys.argv) != 3:
    sys.exit("usage: export_weights.py <checkpoint file | document folder> <output folder>")
if os.path.isdir(sys.argv[1]):
    net = evaluate.load_weights(sys.argv[1])
else:
    net = model.TranscriptionSet()
    net.load_state_dict(torch.load(sys.argv[1])["net"])
model.write_documents(net, sys.argv[2])
