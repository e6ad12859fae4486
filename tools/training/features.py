"""The feature frames of the note transcription, computed in numpy.

The product runs the embedded feature model (resources/models/features_model.ort, written by
resources/models/make_detection_models.py). Training must see exactly those frames, so this
module imports that generator's kernel constructors and constants and evaluates the same graph
step by step: zero padding, the top octave's kernels on the signal, each lower octave's on the
signal low-passed and halved once more, power, decibels with the same floor, min-max scaling over
the whole signal, and the harmonic channels. The product's tests compare the note events this
computation leads to with the product's own on two committed renders.
"""

import importlib.util
import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
GENERATOR = os.environ.get("ORVELLE_MODELS_SCRIPT",
                           os.path.join(REPO, "resources", "models", "make_detection_models.py"))


def _load_generator():
    spec = importlib.util.spec_from_file_location("make_detection_models", GENERATOR)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


gen = _load_generator()

SAMPLE_RATE = int(gen.SAMPLE_RATE)
HOP = gen.HOP
BINS = gen.BINS
CHANNELS = len(gen.HARMONICS)

_kernels, _width = gen.top_octave_kernels()
_kernels = _kernels[:, 0, :].T.copy()          # [width, 72] for a frames x taps product
_lowpass = gen.halfband_lowpass()[0, 0, :].astype(np.float32)


def frame_count(num_samples):
    return num_samples // HOP + 1


def _strided_response(view, stride, frames):
    needed = (frames - 1) * stride + _width
    if len(view) < needed:
        view = np.concatenate([view, np.zeros(needed - len(view), np.float32)])
    windows = np.lib.stride_tricks.as_strided(view, shape=(frames, _width),
                                              strides=(stride * view.strides[0], view.strides[0]), writeable=False)
    return windows @ _kernels                   # [frames, 72]: real then imaginary


def power_spectrum(samples):
    """[N, 264] power of the log-frequency transform, lowest bin first."""
    x = np.asarray(samples, dtype=np.float32).reshape(-1)
    n = len(x)
    frames = frame_count(n)
    half_width = (_width - 1) // 2
    left = half_width * 2 ** (gen.GROUPS - 1)
    right = left + 2 * HOP
    stage = np.concatenate([np.zeros(left, np.float32), x, np.zeros(right, np.float32)])
    pad = (gen.LOWPASS_TAPS - 1) // 2
    octave = gen.BINS_PER_OCTAVE
    parts = []
    for group in range(gen.GROUPS):
        if group > 0:
            padded = np.concatenate([np.zeros(pad, np.float32), stage, np.zeros(pad, np.float32)])
            stage = np.convolve(padded, _lowpass[::-1], mode="valid")[::2].astype(np.float32)
        factor = 2 ** group
        start = left // factor - half_width
        response = _strided_response(stage[start:], HOP // factor, frames)
        power = response[:, :octave] ** 2 + response[:, octave:] ** 2
        first_bin = BINS - octave * (group + 1)
        if first_bin < 0:
            power = power[:, -first_bin:]
        parts.insert(0, power)
    return np.concatenate(parts, axis=1).astype(np.float32)


def normalised(samples):
    """[N, 264] float32: the decibels of the transform scaled between their minimum and maximum
    over the whole signal (the single channel the harmonic channels are shifted copies of)."""
    power = power_spectrum(samples)
    decibels = np.log(power + np.float32(1e-10)).astype(np.float32) * np.float32(10.0 / math.log(10.0))
    low, high = decibels.min(), decibels.max()
    return ((decibels - low) / (high - low + np.float32(1e-10))).astype(np.float32)


# Bin shift of each harmonic channel: channel h reads bin c + SHIFTS[h].
SHIFTS = [int(round(gen.BINS_PER_OCTAVE * math.log2(harmonic))) for harmonic in gen.HARMONICS]


def stack(normalised_frames):
    """[..., 264] -> [..., 264, 8]: the harmonic channels (0 outside the bins). Works on numpy
    arrays and torch tensors alike."""
    x = normalised_frames
    if isinstance(x, np.ndarray):
        out = np.zeros(x.shape + (CHANNELS,), x.dtype)
    else:
        out = x.new_zeros(tuple(x.shape) + (CHANNELS,))
    for h, shift in enumerate(SHIFTS):
        if shift >= 0:
            out[..., :BINS - shift, h] = x[..., shift:]
        else:
            out[..., -shift:, h] = x[..., :BINS + shift]
    return out


def features(samples):
    """[N, 264, 8] float32 frames, the layout the networks read (bin-major, channel fastest)."""
    return stack(normalised(samples))
