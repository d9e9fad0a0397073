"""Spoken words, spoken help and interface sounds, all 16-bit mono WAV.

Words are spoken by the flite voice "rms" inside a short carrier phrase, "say ... again", and
cut out of it at the word's own boundaries, which flite reports: said on its own a word gets the
hurried, swallowed ending of a phrase's last word, and an independent recogniser heard more of
them wrong that way. The few words that "rms" still says like another word of the lists are
spoken by the voice that says them clearly (WORD_VOICES; tools/media/speech_check.py measures
every voice and shows how the choice was made). Every voice is American English.

Every clip is trimmed of silence at -55 dB (harsher thresholds cut soft onsets), given a short
pad, and brought to one loudness under a true-peak ceiling (loudness.py), so that no word is
quieter than another and both characters sound equally loud. A word must stay at or under
1000 ms so that the program preloads it.

Every word also has a short sentence that uses it (sentences.tsv, one "word TAB sentence" line a
word), which the test says between two sayings of the word. It is spoken whole, by the voice
that says the word (without the word's cutting or slowing), levelled like the words, and
carries its own pauses: SENTENCE_PAUSE_MS of silence before and after it keep word, sentence
and word apart without the program timing gaps.

Interface sounds are synthesised here from fixed
formulas and a fixed seed, so every run writes the same bytes.
"""

import os
import subprocess
import tempfile
import wave

import numpy as np

import loudness

MAX_WORD_MS = 1000
RATE = 22050
PAD_MS = 60  # silence kept around a clip: 40 % before, 60 % after

# How a word is spoken: "engine:voice", then "carrier" to cut it out of a phrase, "slow" to say
# it a quarter slower.
WORD_VOICE = "flite:rms carrier"
# Said the usual way, each of these was heard as another word of the lists (in brackets); the
# voice given says it so that it is heard right.
WORD_VOICES = {
    "annoy": "flite:rms",  # (employ)
    "cake": "flite:slt carrier",  # (cape)
    "cell": "flite:slt carrier",  # (shelf)
    "eight": "flite:slt",  # (nothing)
    "hawk": "flite:rms",  # (truck)
    "hi": "flite:slt carrier",  # (fly)
    "hot": "flite:rms",  # (cup)
    "kettle": "flite:rms slow",  # (turtle)
    "pin": "flite:rms slow",  # (penny)
    "sack": "flite:slt carrier",  # (shirt)
    "sit": "flite:slt carrier",  # (shirt)
    "weigh": "flite:rms",  # (boy)
    "wet": "flite:rms",  # (wood)
}
CARRIER = ("say", "again")

SENTENCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sentences.tsv")
SENTENCE_PAUSE_MS = 250

# The two characters and their help lines on the map: "OC T5" while no list has been chosen,
# "OC M2" afterwards. Tappit is the male American voice, Midi the female one.
HELP = {
    "OC T5": ("flite:rms", "Hello, I am Tappit! Click a lesson on the path to start a spelling "
                           "test. Or try the pre-test at the bottom."),
    "OC M2": ("flite:slt", "Hi, I am Midi! Pick the next lesson on the path, or take the "
                           "post-test when you are ready."),
}


def _run(cmd, text=False):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=text).stdout


def _flite(voice, text, raw, slow):
    cmd = ["flite", "-voice", voice, "-psdur"]
    if slow:
        cmd += ["--setf", "duration_stretch=1.25"]
    out = _run(cmd + ["-t", text, "-o", raw], text=True)
    return [(s.rpartition(":")[0], float(s.rpartition(":")[2])) for s in out.split()]


def _festival(voice, text, raw):
    """Festival with the voice's select function; returns each word's end time."""
    scm = os.path.join(os.path.dirname(raw), "say.scm")
    with open(scm, "w") as f:
        f.write('(voice_%s)\n(set! u (utt.synth (Utterance Text "%s")))\n'
                "(utt.save.wave u \"%s\" 'riff)\n"
                '(mapcar (lambda (w) (format t "%%f " (item.feat w "word_end"))) '
                "(utt.relation.items u 'Word))\n" % (voice, text, raw))
    return [float(v) for v in _run(["festival", "--batch", scm], text=True).split()]


def speak(how, text, raw):
    """Synthesises text into the WAV file raw as `how` says; returns the (start, end) seconds
    of the words to keep, or None for the whole file."""
    engine, _, rest = how.partition(":")
    voice, *options = rest.split()
    carrier = "carrier" in options
    said = "%s %s %s" % (CARRIER[0], text, CARRIER[1]) if carrier else text
    if engine == "flite":
        segments = _flite(voice, said, raw, "slow" in options)
        if not carrier:
            return None
        phones = [s for s in segments if s[0] != "pau"]
        # "say" is two phones, "again" four; the word lies between them.
        if len(phones) < 7 or [p for p, _ in phones[:2]] != ["s", "ey"]:
            raise RuntimeError("flite did not say the carrier around %r: %s" % (text, phones))
        return phones[1][1], phones[-5][1]
    if engine == "festival":
        ends = _festival(voice, said, raw)
        return (ends[0], ends[1]) if carrier else None
    if engine == "espeak":
        _run(["espeak-ng", "-v", voice, "-w", raw, said])
        if carrier:
            raise ValueError("espeak-ng reports no word times: %s" % how)
        return None
    raise ValueError(how)


def _read(path):
    with wave.open(path) as w:
        pcm = np.frombuffer(w.readframes(w.getnframes()), "<i2")
    return pcm.astype(np.float64) / 32768


def _write_pcm(path, samples):
    pcm = np.clip(np.round(samples * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def render(how, text, out_path, max_ms=None, pause_ms=0):
    """Speaks text into out_path: cut, trimmed, padded, at the common loudness; faster only if
    it would run past max_ms; pause_ms of silence at either end. Returns (how, milliseconds,
    LUFS, dBTP)."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        trimmed = os.path.join(tmp, "trimmed.wav")
        cut = speak(how, text, raw)
        effects = []
        if cut:
            effects += ["trim", "%.3f" % cut[0], "=%.3f" % cut[1], "fade", "t", "0.008", "0",
                        "0.012"]
        effects += ["silence", "1", "0.01", "-55d", "reverse", "silence", "1", "0.01", "-55d",
                    "reverse"]
        tempo = []
        for _ in range(2):
            _run(["sox", "-R", raw, "-b", "16", "-c", "1", trimmed] + effects + tempo
                 + ["pad", "%.3f" % (PAD_MS * 0.4 / 1000), "%.3f" % (PAD_MS * 0.6 / 1000),
                    "rate", str(RATE)])
            ms = _duration_ms(trimmed)
            if max_ms is None or ms <= max_ms:
                break
            # A touch faster rather than cut: the end of a word matters as much as its start.
            tempo = ["tempo", "-s", "%.3f" % ((ms - PAD_MS) / (max_ms - PAD_MS - 20))]
        samples = _read(trimmed)
        if pause_ms:
            # Levelled with its pauses, as it is heard: the blocks that reach into them count.
            pause = np.zeros(RATE * pause_ms // 1000)
            samples = np.concatenate([pause, samples, pause])
        samples, lufs, peak = loudness.normalise(samples, RATE)
        _write_pcm(out_path, samples)
    return how, _duration_ms(out_path), lufs, peak


def _duration_ms(path):
    with wave.open(path) as w:
        return w.getnframes() * 1000 / w.getframerate()


def make_word(word, out_path):
    return render(WORD_VOICES.get(word, WORD_VOICE), word, out_path, MAX_WORD_MS)


def sentences():
    """{word: sentence} as sentences.tsv holds them."""
    table = {}
    with open(SENTENCES, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            word, tab, sentence = line.rstrip("\n").partition("\t")
            if not tab or not sentence or word in table:
                raise ValueError("%s:%d: not one 'word TAB sentence' line of a new word"
                                 % (SENTENCES, number))
            table[word] = sentence
    return table


def sentence_voice(word):
    """The voice that says the word, whole: a sentence needs no cutting and no slowing."""
    return WORD_VOICES.get(word, WORD_VOICE).split()[0]


def make_sentence(word, sentence, out_path):
    return render(sentence_voice(word), sentence, out_path, pause_ms=SENTENCE_PAUSE_MS)


def make_help(name, out_path):
    how, text = HELP[name]
    return render(how, text, out_path)


# ---------------------------------------------------------------------------------------------
# Interface sounds

def _write(path, samples, peak):
    _write_pcm(path, samples / max(1e-9, np.abs(samples).max()) * peak)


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
