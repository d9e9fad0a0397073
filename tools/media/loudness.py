"""Integrated loudness (EBU R128 / ITU-R BS.1770) and true peak of mono clips, and bringing a
clip to one loudness under a true-peak ceiling.

Every spoken clip of the set is brought to TARGET_LUFS so that no word is quieter than the one
before it and the two characters sound equally loud. Loudness is measured as the standard
says: K-weighting (a high shelf for the head, a high pass), mean square over 400 ms blocks that
overlap by 75 %, an absolute gate at -70 LUFS and a relative gate 10 LU under the ungated mean.
A word shorter than one block is measured as one block of its own length: the standard leaves
such clips unmeasured, and many spoken words are shorter than 400 ms.

True peak is the highest sample after four-times oversampling. A clip whose peak would pass the
ceiling at the target loudness goes through a look-ahead limiter first, which turns down only
the few milliseconds around each peak; then it is measured and set again.
"""

import math

import numpy as np

TARGET_LUFS = -16.0
CEILING_DBTP = -1.0
BLOCK_S = 0.4
STEP_S = 0.1
OVERSAMPLE = 4


def _biquad(x, b, a):
    b = [v / a[0] for v in b]
    a = [v / a[0] for v in a]
    b0, b1, b2 = b
    a1, a2 = a[1], a[2]
    # On plain floats: the same arithmetic in the same order as on numpy's scalars, so the same
    # bits, about three times as fast (sentences are long).
    y = []
    append = y.append
    x1 = x2 = y1 = y2 = 0.0
    for v in np.asarray(x, dtype=np.float64).tolist():
        out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, out
        append(out)
    return np.array(y, dtype=np.float64)


def _k_weighting(rate):
    """The two filters of K-weighting for any sample rate, from their analogue definitions."""
    # High shelf: +4 dB above about 1.5 kHz, the effect of the head.
    gain, q, fc = 3.999843853973347, 0.7071752369554196, 1681.974450955533
    k = math.tan(math.pi * fc / rate)
    vh = 10 ** (gain / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = ([(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
              (vh - vb * k / q + k * k) / a0],
             [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])
    # High pass at about 38 Hz (the revised low-frequency B-curve).
    q, fc = 0.5003270373238773, 38.13547087602444
    k = math.tan(math.pi * fc / rate)
    a0 = 1 + k / q + k * k
    highpass = ([1.0, -2.0, 1.0], [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])
    return shelf, highpass


def integrated(samples, rate):
    """Integrated loudness in LUFS of mono float samples (full scale 1.0)."""
    shelf, highpass = _k_weighting(rate)
    y = _biquad(_biquad(np.asarray(samples, dtype=np.float64), *shelf), *highpass)
    block = int(round(BLOCK_S * rate))
    step = int(round(STEP_S * rate))
    sq = np.concatenate([[0.0], np.cumsum(y * y)])
    if len(y) <= block:
        powers = np.array([sq[-1] / max(1, len(y))])
    else:
        starts = np.arange(0, len(y) - block + 1, step)
        powers = (sq[starts + block] - sq[starts]) / block
    loud = -0.691 + 10 * np.log10(np.maximum(powers, 1e-20))
    powers = powers[loud > -70]
    if len(powers) == 0:
        return -70.0
    relative = -0.691 + 10 * math.log10(powers.mean()) - 10
    powers = powers[-0.691 + 10 * np.log10(powers) > relative]
    return -0.691 + 10 * math.log10(powers.mean())


def _fast_length(at_least):
    """The smallest length of at least `at_least` made of the factors 2, 3 and 5 only: the FFT
    of a length with a large prime factor takes many times as long."""
    best = None
    p5 = 1
    while p5 < 2 * at_least:
        p35 = p5
        while p35 < 2 * at_least:
            p = p35
            while p < at_least:
                p *= 2
            best = p if best is None else min(best, p)
            p35 *= 3
        p5 *= 5
    return best


def _oversampled(samples):
    n = len(samples)
    # At least twice the clip, so that its end does not wrap round onto its start.
    m = _fast_length(2 * n)
    spectrum = np.fft.rfft(samples, m)
    wide = np.zeros(OVERSAMPLE * m // 2 + 1, dtype=complex)
    wide[: len(spectrum)] = spectrum
    return np.fft.irfft(wide, OVERSAMPLE * m)[: OVERSAMPLE * n] * OVERSAMPLE


def true_peak(samples):
    """True peak in dBTP: the highest absolute value of the signal between its samples too."""
    peak = np.abs(_oversampled(np.asarray(samples, dtype=np.float64))).max()
    return 20 * math.log10(max(peak, 1e-9))


def _limit(samples, rate, ceiling):
    """Turns down the neighbourhood of every peak above the linear ceiling: 2 ms ahead of
    it, released over 20 ms, so that speech keeps its shape."""
    over = np.abs(_oversampled(samples)).reshape(-1, OVERSAMPLE).max(axis=1)
    need = np.minimum(1.0, ceiling / np.maximum(over, 1e-12))
    ahead = max(1, int(rate * 0.002))
    padded = np.concatenate([need, np.ones(ahead)])
    gain = np.array([padded[i: i + ahead + 1].min() for i in range(len(need))])
    release = math.exp(-1 / (rate * 0.02))
    smooth = np.empty_like(gain)
    level = 1.0
    for i, g in enumerate(gain):
        level = g if g < level else g + (level - g) * release
        smooth[i] = level
    return samples * smooth


def normalise(samples, rate, target=TARGET_LUFS, ceiling_dbtp=CEILING_DBTP):
    """The clip at the target loudness with its true peak at or under the ceiling; returns
    (samples, loudness, true peak)."""
    x = np.asarray(samples, dtype=np.float64)
    ceiling = 10 ** (ceiling_dbtp / 20)
    for _ in range(6):
        x = x * 10 ** ((target - integrated(x, rate)) / 20)
        if true_peak(x) <= ceiling_dbtp - 0.05:
            break
        x = _limit(x, rate, ceiling * 10 ** (-0.3 / 20))
    # The last gain stays under the ceiling even if the loudness then falls a little short.
    peak = true_peak(x)
    if peak > ceiling_dbtp:
        x = x * 10 ** ((ceiling_dbtp - 0.05 - peak) / 20)
    return x, integrated(x, rate), true_peak(x)
