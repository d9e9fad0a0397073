"""Finding known clips in a recording.

A clip is found where the recording, over the clip's length, matches the clip's shape:
normalised cross-correlation (the recording's stretch and the clip both scaled to unit energy),
so loudness does not matter but the waveform does. A stretch of noise or of another clip scores
low; the clip itself, resampled on its way through the mixer and the sound server, scores close
to 1. Each place above the threshold counts once (the best score within a clip's length).
A clip may also be found piece by piece, allowing short holds between the pieces (`find`).
"""

import subprocess

import numpy as np

THRESHOLD = 0.7


def load_clip(path, rate):
    """Any sound file, mono floats in [-1, 1] at `rate` (decoded by ffmpeg)."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1",
                          "-ar", str(rate), "-"], capture_output=True, check=True,
                         timeout=30).stdout
    return np.frombuffer(raw, dtype="<i2").astype(np.float64) / 32768.0


def correlation(recording, clip):
    """Normalised cross-correlation of `clip` at every start in `recording` (one value per
    start from 0 to len(recording) - len(clip))."""
    n = len(clip)
    if n == 0 or len(recording) < n:
        return np.zeros(0)
    size = 1
    while size < len(recording) + n:
        size *= 2
    spectrum = np.fft.rfft(recording, size) * np.conj(np.fft.rfft(clip, size))
    dot = np.fft.irfft(spectrum, size)[:len(recording) - n + 1]
    energy = np.concatenate(([0.0], np.cumsum(recording * recording)))
    local = energy[n:] - energy[:-n]
    norm = np.sqrt(np.maximum(local, 1e-12) * np.dot(clip, clip))
    return dot / norm


def _places(score, n, threshold):
    """One place per run of scores above the threshold (the best within a clip's length)."""
    places = []
    above = np.flatnonzero(score >= threshold)
    i = 0
    while i < len(above):
        start = above[i]
        j = i
        while j + 1 < len(above) and above[j + 1] - start < n:
            j += 1
        stretch = score[start:above[j] + 1]
        places.append(int(start + np.argmax(stretch)))
        i = j + 1
    return places


def find(recording, clip, threshold=THRESHOLD, pieces=1, slack=0):
    """Sample offsets where `clip` starts in `recording`, in order.

    With `pieces` above 1 the clip is cut into that many equal pieces, each found on its own;
    a place counts when all pieces but one are found, each at most `slack` samples later than
    where the place puts it: a clip held up for a moment on its way (the sound server ran short
    of samples on a busy machine), or with one piece spoilt by that, still counts as heard,
    while one cut short or broken off does not."""
    if pieces <= 1:
        return _places(correlation(recording, clip), len(clip), threshold)
    n = len(clip) // pieces
    found = [_places(correlation(recording, clip[k * n:(k + 1) * n]), n, threshold)
             for k in range(pieces)]
    # Where each piece found says the clip started; the earliest of a group is the place.
    starts = sorted(at - k * n for k, places in enumerate(found) for at in places)
    groups = []
    for start in starts:
        if not groups or start - groups[-1] > len(clip):
            groups.append(start)
    return [start for start in groups
            if sum(any(start <= at - k * n <= start + slack for at in places)
                   for k, places in enumerate(found)) >= pieces - 1]


def loudness(recording, start, end):
    """Root mean square of a stretch of the recording (0 when empty)."""
    part = recording[max(start, 0):max(end, 0)]
    return float(np.sqrt(np.mean(part * part))) if len(part) else 0.0
