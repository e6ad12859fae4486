"""The product's note-event step on the posteriorgrams (onset pass, energy pass, merge of
overlapping notes of one pitch) with the audio run's settings, and the measures reported on the
held-out renders: note F1 and chord-symbol accuracy."""

import numpy as np

import chordtable

FRAME_SECONDS = 256.0 / 22050.0

# The audio run's settings.
ONSET_THRESHOLD = np.float32(1.0 - 0.15)
FRAME_THRESHOLD = np.float32(1.0 - 0.85)
MIN_LENGTH = int(np.round(np.float32(100.0) / np.float32(23.219954)))   # 4 frames
TOLERANCE = int(np.round(np.float32(70.0) / np.float32(23.219954)))     # 3 frames


def inferred_onsets(onsets, frames, lags=2):
    n = frames.shape[0]
    d = np.ones_like(frames)
    for lag in range(1, lags + 1):
        before = np.zeros_like(frames)
        before[lag:] = frames[:-lag]
        diff = frames - before
        update = d > diff
        replacement = np.maximum(diff, 0)
        replacement[:min(lags, n)] = 0
        d = np.where(update, replacement, d)
    max_d, max_on = np.float32(d.max()), np.float32(onsets.max())
    with np.errstate(invalid="ignore", divide="ignore"):
        scaled = (max_on * d / max_d).astype(np.float32)
    return np.where(scaled < onsets, onsets, scaled)


def convert(frames, onsets):
    """Note events (start frame, end frame, pitch) of the product's note-event step."""
    frames = np.asarray(frames, np.float32)
    n = frames.shape[0]
    if n == 0:
        return []
    onsets = inferred_onsets(np.asarray(onsets, np.float32), frames)
    remaining = frames.copy()
    events = []

    def clear(f, j):
        remaining[f, max(j - 1, 0):min(j + 2, 88)] = 0

    # Onset pass; the peak test rejects most cells, so it runs vectorised first.
    prev = np.vstack([onsets[:1], onsets[:-1]])
    nxt = np.vstack([onsets[1:], onsets[-1:]])
    peaks = ~((ONSET_THRESHOLD > onsets) | (prev > onsets) | (nxt > onsets))
    peaks[n - 1:] = False
    for frame in range(n - 2, -1, -1):
        for j in np.nonzero(peaks[frame])[0][::-1]:
            i, k = frame + 1, 0
            while i < n - 1 and k < TOLERANCE:
                k = k + 1 if remaining[i, j] < FRAME_THRESHOLD else 0
                i += 1
            e = i - k
            if e - frame <= MIN_LENGTH:
                continue
            for f in range(frame, e):
                clear(f, j)
            events.append((frame, e, int(j) + 21))

    # Energy pass.
    order = np.argsort(-remaining[:n - 1].reshape(-1), kind="stable")
    for index in order:
        f0, j = divmod(int(index), 88)
        v = remaining[f0, j]
        if v == 0:
            continue
        if v <= FRAME_THRESHOLD:
            break
        remaining[f0, j] = 0
        i, k = f0 + 1, 0
        while i < n - 1 and k < TOLERANCE:
            read = remaining[i, j]
            clear(i, j)
            k = k + 1 if read < FRAME_THRESHOLD else 0
            i += 1
        e = i - 1 - k
        i, k = f0 - 1, 0
        while i > 0 and k < TOLERANCE:
            read = remaining[i, j]
            clear(i, j)
            k = k + 1 if read < FRAME_THRESHOLD else 0
            i -= 1
        s = i + 1 + k
        if e - s <= MIN_LENGTH:
            continue
        events.append((s, e, j + 21))

    events.sort(key=lambda x: (x[0], x[1]))
    merged = []
    events = [list(e) for e in events]
    i = 0
    while i < len(events):
        a = events[i]
        j = i + 1
        while j < len(events) and events[j][0] < a[1]:
            if events[j][2] == a[2]:
                a[0], a[1] = min(a[0], events[j][0]), max(a[1], events[j][1])
                del events[j]
            else:
                j += 1
        merged.append(tuple(a))
        i += 1
    return merged


def note_f1(events, reference, tolerance=0.05):
    """Onset within tolerance seconds and the exact pitch; one-to-one matching per pitch, in time
    order. Returns (matches, detected, reference count)."""
    matches = 0
    for pitch in set(int(p) for p, *_ in reference) | set(e[2] for e in events):
        ref = sorted(s for p, s, *_ in reference if int(p) == pitch)
        est = sorted(e[0] * FRAME_SECONDS for e in events if e[2] == pitch)
        i = j = 0
        while i < len(ref) and j < len(est):
            if abs(ref[i] - est[j]) <= tolerance:
                matches += 1
                i += 1
                j += 1
            elif est[j] < ref[i]:
                j += 1
            else:
                i += 1
    return matches, len(events), len(reference)


def f1(matches, detected, reference):
    precision = matches / detected if detected else 0.0
    recall = matches / reference if reference else 0.0
    return 0.0 if precision + recall == 0 else 2 * precision * recall / (precision + recall), precision, recall


TEMPLATES = [(root, quality, {(root + s) % 12 for s in semis})
             for root in range(12)
             for quality, semis in (("maj", (0, 4, 7)), ("min", (0, 3, 7)), ("dim", (0, 3, 6)), ("aug", (0, 4, 8)))]


def region_chord(events, start, end):
    """Root and quality named from the notes sounding in a region: pitch classes weighted by the
    time they sound inside it (the bass note counting twice), then the triad template with the most
    weight inside and the least outside."""
    weight = np.zeros(12)
    lowest, lowest_pitch = None, 200
    for s, e, pitch in events:
        overlap = min(e * FRAME_SECONDS, end) - max(s * FRAME_SECONDS, start)
        if overlap > 0.05:
            weight[pitch % 12] += overlap
            if pitch < lowest_pitch:
                lowest, lowest_pitch = pitch % 12, pitch
    if weight.sum() == 0:
        return None
    if lowest is not None:
        weight[lowest] += weight.max()
    best, best_score = None, -1e9
    for root, quality, pcs in TEMPLATES:
        score = sum(weight[p] for p in pcs) - sum(weight[p] for p in range(12) if p not in pcs)
        if score > best_score + 1e-9:
            best, best_score = (root, quality), score
    return best


QUALITY_NAMES = ["maj", "min", "dim", "aug", "sus", "5"]
