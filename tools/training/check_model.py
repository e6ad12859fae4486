#!/usr/bin/python3
"""Checks that the training model computes what the product streams.

An independent, literal implementation of the product's per-frame computation (each Conv2D a ring
of partial sums fed one frame per call, the set's delay rings of 7, 1 and 7 slots, ten warm-up calls
on a zero frame, ten on frames 0..9, the main pass and ten tail calls) is run on seeded weights and
a random signal of frames, and its rows are compared with TranscriptionSet.posteriorgrams.
Also checks that a written document reads back into the same weights.

  check_model.py            (prints the largest difference; exits 1 above 1e-5)
"""

import json
import sys

import numpy as np
import torch

import model


class StreamingConv:
    def __init__(self, conv):
        self.w = conv.weight.detach().numpy().astype(np.float64)   # [cout, cin, T, K]
        self.b = conv.bias.detach().numpy().astype(np.float64)
        self.c = conv
        self.ring = np.zeros((conv.t, conv.fout, conv.cout))
        self.p = 0

    def tap(self, i, x):
        c = self.c
        out = np.zeros((c.fout, c.cout))
        for f in range(c.fout):
            for k in range(c.k):
                src = f * c.s + k - c.pad_left
                if 0 <= src < c.fin:
                    out[f] += self.w[:, :, i, k] @ x[src]
        return out

    def forward(self, x):
        t = self.c.t
        for i in range(t):
            self.ring[(self.p + t - 1 - i) % t] += self.tap(i, x)
        out = self.ring[self.p] + self.b
        self.ring[self.p] = 0
        self.p = (self.p + 1) % t
        return out


def sigmoid(x):
    return 1 / (1 + np.exp(-x))


class StreamingSet:
    def __init__(self, net):
        self.c1, self.c2 = (StreamingConv(c) for c in net.nets["contour"])
        self.n1, self.n2 = (StreamingConv(c) for c in net.nets["note"])
        self.of = StreamingConv(net.nets["onset_1"][0])
        self.on = StreamingConv(net.nets["onset_2"][0])
        self.contour_ring = np.zeros((8, 264))
        self.note_ring = np.zeros((2, 88))
        self.feature_ring = np.zeros((8, 88, 32))
        self.pc = self.pn = self.po = 0

    def run(self, frame):
        features = np.maximum(self.of.forward(frame), 0)
        self.feature_ring[self.po] = features
        contour = sigmoid(self.c2.forward(np.maximum(self.c1.forward(frame), 0)))[:, 0]
        self.contour_ring[self.pc] = contour
        note = sigmoid(self.n2.forward(np.maximum(self.n1.forward(contour[:, None]), 0)))[:, 0]
        self.note_ring[self.pn] = note
        onset_in = np.concatenate([note[:, None], self.feature_ring[(self.po + 1) % 8]], axis=1)
        onset = sigmoid(self.on.forward(onset_in))[:, 0]
        rows = (self.contour_ring[(self.pc + 1) % 8].copy(), self.note_ring[(self.pn + 1) % 2].copy(), onset)
        self.pc, self.pn, self.po = (self.pc + 1) % 8, (self.pn + 1) % 2, (self.po + 1) % 8
        return rows


def streamed(net, frames):
    s = StreamingSet(net)
    n = frames.shape[0]
    zero = np.zeros((264, 8))
    out = [np.zeros((n, 264)), np.zeros((n, 88)), np.zeros((n, 88))]
    for _ in range(10):
        s.run(zero)
    for j in range(10):
        s.run(frames[j])
    for j in range(10, n + 10):
        rows = s.run(frames[j] if j < n else zero)
        for o, r in zip(out, rows):
            o[j - 10] = r
    return out


def main():
    torch.manual_seed(1)
    net = model.TranscriptionSet()
    with torch.no_grad():
        for p in net.parameters():
            p.mul_(3.0)                  # enough weight that every path shows in the rows
    frames = np.random.default_rng(2).random((24, 264, 8)).astype(np.float32)
    expected = streamed(net, frames.astype(np.float64))
    got = net.posteriorgrams(torch.from_numpy(frames))
    worst = max(float(np.abs(e - g.numpy()).max()) for e, g in zip(expected, got))
    print("largest difference, streamed against sequence model: %.3g" % worst)

    documents = json.loads(json.dumps({k: json.loads(model.document_text(v)) for k, v in net.documents().items()}))
    again = model.TranscriptionSet()
    again.load_documents(documents)
    round_trip = max(float((a - b).abs().max()) for a, b in zip(net.parameters(), again.parameters()))
    print("largest difference after a document round trip: %.3g" % round_trip)
    sys.exit(0 if worst < 1e-5 and round_trip < 1e-6 else 1)


if __name__ == "__main__":
    main()
