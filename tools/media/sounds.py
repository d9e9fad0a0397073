"""Spoken words, spoken help and interface sounds, all 16-bit mono WAV.

Words are spoken by the flite voice "rms", the clearest of the voices measured on isolated
words; the two characters' help lines use two other voices so that children hear two people.
Every clip is trimmed of silence at -55 dB (softer thresholds cut word onsets), given a short
pad and normalised. A word must stay at or under 1000 ms so that the program preloads it.
Interface sounds are synthesised here from fixed formulas and a fixed seed, so every run writes
the same bytes.
"""

import os
import subprocess
import tempfile
import wave

import numpy as np

WORD_VOICE = "rms"
MAX_WORD_MS = 1000
RATE = 22050
PAD_MS = 60  # silence kept around a clip: 40 % before, 60 % after

# The two characters and their help lines on the map: "OC T5" while no list has been chosen,
# "OC M2" afterwards.
HELP = {
    "OC T5": ("awb", "Hello, I am Tappit! Click a lesson on the path to start a spelling test. "
                     "Or try the pre-test at the bottom."),
    "OC M2": ("slt", "Hi, I am Midi! Pick the next lesson on the path, or take the post-test "
                     "when you are ready."),
}


def _run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def _duration_ms(path):
    with wave.open(path) as w:
        return w.getnframes() * 1000 / w.getframerate()


def _speak(voice, text, out_path, tempo=None):
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        _run(["flite", "-voice", voice, "-t", text, "-o", raw])
        effects = ["silence", "1", "0.01", "-55d", "reverse", "silence", "1", "0.01", "-55d",
                   "reverse"]
        if tempo:
            effects += ["tempo", "-s", "%.3f" % tempo]
        effects += ["pad", "%.3f" % (PAD_MS * 0.4 / 1000), "%.3f" % (PAD_MS * 0.6 / 1000), "rate", str(RATE), "norm", "-1"]
        _run(["sox", "-R", raw, "-b", "16", "-c", "1", out_path] + effects)


def make_word(word, out_path):
    _speak(WORD_VOICE, word, out_path)
    ms = _duration_ms(out_path)
    if ms > MAX_WORD_MS:
        # A touch faster rather than cut: the end of a word matters as much as its start.
        _speak(WORD_VOICE, word, out_path, tempo=(ms - PAD_MS) / (MAX_WORD_MS - PAD_MS - 20))


def make_help(name, out_path):
    voice, text = HELP[name]
    _speak(voice, text, out_path)


# ---------------------------------------------------------------------------------------------
# Interface sounds

def _write(path, samples, peak):
    pcm = (samples / max(1e-9, np.abs(samples).max()) * peak * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def _t(seconds):
    return np.arange(int(RATE * seconds)) / RATE


def _envelope(n, attack, decay):
    t = np.arange(n) / RATE
    env = np.minimum(1.0, t / attack) * np.exp(-t / decay)
    fade = min(n, int(RATE * 0.004))
    env[-fade:] *= np.linspace(1, 0, fade)
    return env


def _lowpass(x, cutoff):
    a = np.exp(-2 * np.pi * cutoff / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i, v in enumerate(x):
        acc = (1 - a) * v + a * acc
        y[i] = acc
    return y


def _bell(freq, seconds, decay):
    t = _t(seconds)
    tone = (np.sin(2 * np.pi * freq * t) + 0.35 * np.sin(2 * np.pi * 2 * freq * t)
            + 0.12 * np.sin(2 * np.pi * 3.01 * freq * t))
    return tone * _envelope(len(t), 0.003, decay)


def make_ui(name, out_path):
    rng = np.random.default_rng(20240607)
    if name == "Button Click":
        # A short plucked wooden note.
        x = _bell(1046.5, 0.06, 0.014) + 0.5 * _bell(1568.0, 0.06, 0.008)
    elif name == "Key Click":
        # A crisp tick: high-passed noise, very short.
        n = rng.standard_normal(int(RATE * 0.028))
        x = (n - _lowpass(n, 1800)) * _envelope(len(n), 0.0008, 0.006)
    elif name == "Space Click":
        # A softer, deeper thock for the long key.
        n = rng.standard_normal(int(RATE * 0.045))
        x = _lowpass(_lowpass(n, 900), 900) * _envelope(len(n), 0.001, 0.012)
        x += 0.4 * _bell(180, 0.045, 0.01)
    elif name == "Correct":
        # Three rising notes of a major chord, the last one ringing.
        total = np.zeros(int(RATE * 0.56))
        for i, freq in enumerate((523.25, 659.25, 783.99)):
            start = int(RATE * 0.11 * i)
            note = _bell(freq, 0.56 - 0.11 * i, 0.09 if i < 2 else 0.16)
            total[start:start + len(note)] += note
        x = total
    else:
        raise ValueError(name)
    # Clicks sit well below the spoken words; the chime is a little louder than a click.
    _write(out_path, x, 0.7 if name == "Correct" else 0.45)


UI_SOUNDS = ["Space Click", "Key Click", "Button Click", "Correct"]
