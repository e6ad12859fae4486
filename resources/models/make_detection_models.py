#!/usr/bin/python3
"""Writes the two ONNX models of chord detection (Debian's python3-onnx and python3-numpy).

features_model.ort  the front end of the note transcription: mono samples at 22050 Hz, shape
                    [1, n, 1], to frames [1, N, 264, 8], N = floor(n / 256) + 1, frame j centred
                    on sample 256 j (zero padding outside the signal).
                    Bin c is a Hann-windowed complex exponential at f(c) = 27.5 * 2^(c / 36) Hz
                    whose length is Q * 22050 / f(c) samples (Q = 1 / (2^(1/36) - 1)), normalised
                    to unit gain; the top octave's kernels run on the signal, each lower octave
                    on the signal low-passed and halved once more (so every kernel set is the
                    same). Then the magnitude, its power in dB with a -100 dB floor, scaled
                    between its minimum and maximum over the whole signal to 0..1, and eight
                    harmonic channels: channel h holds bin c + round(36 log2(H[h])) for the
                    harmonics H = 0.5, 1, 2, ..., 7 (0 beyond the range). Channel 1 is the
                    spectrum itself.
mmi_220500.ort      the separation stand-in: input [1, 2, 220500] to output [1, 8, 220500],
                    the mix repeated four times, so that the stems read at channels 4 and 5
                    are the mix itself (no trained separator is shipped).

The files are ONNX protobufs under the names the program loads; onnxruntime reads both forms.
Usage: make_detection_models.py <output folder>. The output is the same on every run.
"""

import math
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

SAMPLE_RATE = 22050.0
HOP = 256
BINS = 264
BINS_PER_OCTAVE = 36
FMIN = 27.5
GROUPS = 8  # octave groups, top first; the last holds only its top 12 bins
HARMONICS = [0.5, 1, 2, 3, 4, 5, 6, 7]
LOWPASS_TAPS = 33
OPSET = 17


def bin_frequency(c):
    return FMIN * 2.0 ** (c / BINS_PER_OCTAVE)


def top_octave_kernels():
    """Real and imaginary kernels of bins 228..263, centred in one odd length, [72, 1, L]."""
    q = 1.0 / (2.0 ** (1.0 / BINS_PER_OCTAVE) - 1.0)
    first = BINS - BINS_PER_OCTAVE
    lengths = []
    for c in range(first, BINS):
        n = int(math.ceil(q * SAMPLE_RATE / bin_frequency(c)))
        lengths.append(n if n % 2 == 1 else n + 1)
    width = max(lengths)
    centre = (width - 1) // 2
    real = np.zeros((BINS_PER_OCTAVE, width))
    imag = np.zeros((BINS_PER_OCTAVE, width))
    for i, c in enumerate(range(first, BINS)):
        n = lengths[i]
        half = (n - 1) // 2
        t = np.arange(-half, half + 1, dtype=np.float64)
        window = 0.5 + 0.5 * np.cos(2.0 * math.pi * t / (n + 1))
        window /= window.sum()
        phase = 2.0 * math.pi * bin_frequency(c) * t / SAMPLE_RATE
        real[i, centre - half:centre + half + 1] = window * np.cos(phase)
        imag[i, centre - half:centre + half + 1] = window * np.sin(phase)
    kernels = np.concatenate([real, imag])[:, None, :].astype(np.float32)
    return kernels, width


def halfband_lowpass():
    """Blackman-windowed sinc at a quarter of the rate, unit gain at 0 Hz, [1, 1, taps]."""
    half = (LOWPASS_TAPS - 1) // 2
    t = np.arange(-half, half + 1, dtype=np.float64)
    h = 0.5 * np.sinc(0.5 * t)
    n = np.arange(LOWPASS_TAPS, dtype=np.float64)
    h *= 0.42 - 0.5 * np.cos(2 * math.pi * n / (LOWPASS_TAPS - 1)) + 0.08 * np.cos(4 * math.pi * n / (LOWPASS_TAPS - 1))
    h /= h.sum()
    return h[None, None, :].astype(np.float32)


class Graph:
    def __init__(self):
        self.nodes = []
        self.initializers = []
        self.count = 0

    def name(self, stem):
        self.count += 1
        return "%s_%d" % (stem, self.count)

    def const(self, stem, array):
        n = self.name(stem)
        self.initializers.append(numpy_helper.from_array(np.asarray(array), n))
        return n

    def op(self, op_type, inputs, stem, **attributes):
        out = self.name(stem)
        self.nodes.append(helper.make_node(op_type, inputs, [out], name=out, **attributes))
        return out


def features_model():
    g = Graph()
    kernels, width = top_octave_kernels()
    half_width = (width - 1) // 2
    lowest = GROUPS - 1
    left = half_width * 2 ** lowest          # every group's windows fit before sample 0
    right = left + 2 * HOP

    kernel_name = g.const("cqt_kernels", kernels)
    lowpass_name = g.const("lowpass", halfband_lowpass())
    i64 = lambda values: np.array(values, dtype=np.int64)

    # [1, n, 1] -> [1, 1, n], padded with zeros on both sides.
    signal = g.op("Transpose", ["samples"], "signal", perm=[0, 2, 1])
    signal = g.op("Pad", [signal, g.const("pads", i64([0, 0, left, 0, 0, right]))], "padded")

    # N = floor(n / 256) + 1 as a one-element tensor.
    shape = g.op("Shape", ["samples"], "shape")
    count = g.op("Gather", [shape, g.const("one", i64([1]))], "count", axis=0)
    frames = g.op("Add", [g.op("Div", [count, g.const("hop", i64([HOP]))], "frames"), g.const("one", i64([1]))], "frames")

    magnitudes = []
    stage = signal
    for group in range(GROUPS):
        if group > 0:
            pad = (LOWPASS_TAPS - 1) // 2
            stage = g.op("Conv", [stage, lowpass_name], "decimated", strides=[2], pads=[pad, pad])
        factor = 2 ** group
        start = left // factor - half_width
        view = g.op("Slice", [stage, g.const("start", i64([start])), g.const("end", i64([2 ** 62])),
                              g.const("axis", i64([2]))], "view")
        response = g.op("Conv", [view, kernel_name], "response", strides=[HOP // factor])
        response = g.op("Slice", [response, g.const("zero", i64([0])), frames, g.const("axis", i64([2]))], "response")
        real = g.op("Slice", [response, g.const("a", i64([0])), g.const("b", i64([BINS_PER_OCTAVE])), g.const("axis", i64([1]))], "real")
        imag = g.op("Slice", [response, g.const("a", i64([BINS_PER_OCTAVE])), g.const("b", i64([2 * BINS_PER_OCTAVE])),
                              g.const("axis", i64([1]))], "imag")
        power = g.op("Add", [g.op("Mul", [real, real], "rr"), g.op("Mul", [imag, imag], "ii")], "power")
        first_bin = BINS - BINS_PER_OCTAVE * (group + 1)
        if first_bin < 0:
            power = g.op("Slice", [power, g.const("a", i64([-first_bin])), g.const("b", i64([BINS_PER_OCTAVE])),
                                   g.const("axis", i64([1]))], "power")
        magnitudes.insert(0, power)

    # [1, 264, N] of power, lowest bin first.
    power = g.op("Concat", magnitudes, "cqt_power", axis=1)
    decibels = g.op("Mul", [g.op("Log", [g.op("Add", [power, g.const("floor", np.array(1e-10, np.float32))], "floored")], "ln"),
                            g.const("db", np.array(10.0 / math.log(10.0), np.float32))], "decibels")
    low = g.op("ReduceMin", [decibels], "low", keepdims=1)
    high = g.op("ReduceMax", [decibels], "high", keepdims=1)
    span = g.op("Add", [g.op("Sub", [high, low], "span"), g.const("tiny", np.array(1e-10, np.float32))], "span")
    normalised = g.op("Div", [g.op("Sub", [decibels, low], "shifted"), span], "normalized_log")

    # [1, N, 264], then the harmonic channels along a new last axis.
    spectrum = g.op("Transpose", [normalised], "frames_first", perm=[0, 2, 1])
    channels = []
    for harmonic in HARMONICS:
        shift = int(round(BINS_PER_OCTAVE * math.log2(harmonic)))
        if shift >= 0:
            moved = g.op("Slice", [spectrum, g.const("a", i64([shift])), g.const("b", i64([BINS])), g.const("axis", i64([2]))], "moved")
            moved = g.op("Pad", [moved, g.const("pads", i64([0, 0, 0, 0, 0, shift]))], "harmonic")
        else:
            moved = g.op("Pad", [spectrum, g.const("pads", i64([0, 0, -shift, 0, 0, 0]))], "moved")
            moved = g.op("Slice", [moved, g.const("a", i64([0])), g.const("b", i64([BINS])), g.const("axis", i64([2]))], "harmonic")
        channels.append(g.op("Unsqueeze", [moved, g.const("axes", i64([3]))], "channel"))
    stacked = g.op("Concat", channels, "harmonic_stacking", axis=3)
    g.nodes.append(helper.make_node("Identity", [stacked], ["features"], name="features"))

    graph = helper.make_graph(
        g.nodes, "orvelle_features",
        [helper.make_tensor_value_info("samples", TensorProto.FLOAT, [1, "n", 1])],
        [helper.make_tensor_value_info("features", TensorProto.FLOAT, [1, "frames", BINS, len(HARMONICS)])],
        g.initializers)
    return graph


def separation_model():
    samples = 220500
    node = helper.make_node("Concat", ["input"] * 4, ["output"], name="pass_through", axis=1)
    return helper.make_graph(
        [node], "orvelle_separation_pass_through",
        [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 2, samples])],
        [helper.make_tensor_value_info("output", TensorProto.FLOAT, [1, 8, samples])])


def save(graph, path):
    model = helper.make_model(graph, producer_name="orvelle", opset_imports=[helper.make_opsetid("", OPSET)])
    model.ir_version = 8
    onnx.checker.check_model(model)
    data = model.SerializeToString()
    temporary = path + ".partial"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_detection_models.py <output folder>")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    save(features_model(), os.path.join(folder, "features_model.ort"))
    save(separation_model(), os.path.join(folder, "mmi_220500.ort"))


if __name__ == "__main__":
    main()
