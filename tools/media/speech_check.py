"""Listens to the spoken words as a newcomer would: an independent recogniser (pocketsphinx with
its US English model, Debian packages pocketsphinx-en-us and python3-pocketsphinx) must pick
each clip's word out of all the words of the lists. Not part of the build: run it after changing
a voice.

    speech_check.py RESOURCE_DIR [--open]
                                        the generated clips: how many are heard right, which
                                        are not, the same with noise and (slow) without the
                                        lists
    speech_check.py --voices OUT_DIR    every candidate voice on every word (clips kept in
                                        OUT_DIR), its score, and the first voice in VOICES'
                                        order heard right for each word (WORD_VOICES of sounds.py)
    speech_check.py RESOURCE_DIR --sentences
                                        the spoken sentences: in how many the word is found

A sentence's word is "found" two ways. In its place: the recogniser hears the sentence as it
is written, with any of the 191 words where the word stands, and must pick the word. Anywhere:
with the open vocabulary, the word must be among the words heard (the surest sign that the
sentence says it clearly; the open vocabulary has no word of our lists to favour).

The recogniser hears 16 kHz audio; each clip is converted with sox. "Heard right" means the
word is the recogniser's first choice among the 191 words. Two checks that the choice of voices
never saw guard against fitting the voices to this one recogniser: the same clips with white
noise 20 dB under the speech, and the recogniser's open vocabulary (its whole dictionary and
language model), where only an exact word counts.
"""

import multiprocessing
import os
import subprocess
import sys
import tempfile

import numpy as np
from pocketsphinx import Decoder

import generate
import sounds

MODEL = "/usr/share/pocketsphinx/model/en-us"
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# Candidate voices, in the order of preference: one main voice first, American voices only.
VOICES = ["flite:rms carrier", "flite:rms", "flite:rms slow", "flite:slt carrier",
          "festival:cmu_us_slt_arctic_hts carrier", "flite:kal16 carrier",
          "festival:kal_diphone carrier", "flite:slt", "festival:kal_diphone",
          "festival:cmu_us_slt_arctic_hts", "flite:kal16", "flite:slt slow",
          "festival:ked_diphone", "espeak:en-us", "espeak:en-us+f3"]
# Measured for comparison, never chosen: a Scottish voice.
COMPARED = ["flite:awb", "flite:awb carrier"]


class Listener:
    def __init__(self, words):
        self.tmp = tempfile.mkdtemp()
        config = Decoder.default_config()
        config.set_string("-hmm", os.path.join(MODEL, "en-us"))
        config.set_string("-dict", os.path.join(MODEL, "cmudict-en-us.dict"))
        config.set_string("-logfn", "/dev/null")
        # Normalise each clip on its own: the live default carries the last clip's mean into
        # the next, so a verdict would depend on the clip heard before it.
        config.set_string("-cmn", "batch")
        self.decoder = Decoder(config)
        grammar = os.path.join(self.tmp, "words.jsgf")
        with open(grammar, "w") as f:
            f.write("#JSGF V1.0;\ngrammar words;\npublic <word> = %s;\n" % " | ".join(words))
        self.decoder.set_jsgf_file("words", grammar)
        self.decoder.set_lm_file("open", os.path.join(MODEL, "en-us.lm.bin"))

    @staticmethod
    def audio(path, noise_db=None):
        pcm = np.frombuffer(subprocess.run(
            ["sox", path, "-t", "raw", "-r", "16000", "-b", "16", "-c", "1", "-e", "signed", "-"],
            check=True, capture_output=True).stdout, "<i2").astype(np.float64)
        if noise_db is not None:
            speech = np.sqrt(np.mean(pcm ** 2))
            noise = np.random.default_rng(len(pcm)).standard_normal(len(pcm))
            pcm = pcm + noise * speech * 10 ** (-noise_db / 20)
        return np.clip(pcm, -32768, 32767).astype("<i2").tobytes()

    def hear(self, pcm, search="words"):
        self.decoder.set_search(search)
        self.decoder.start_utt()
        self.decoder.process_raw(pcm, False, True)
        self.decoder.end_utt()
        hyp = self.decoder.hyp()
        return hyp.hypstr if hyp else ""


def _words():
    return generate.word_list_words(SOURCE)


def _lessons():
    return [entry.split(",") for entry in generate.word_lists(SOURCE)]


def _hear_clips(args):
    paths, checks = args
    listener = Listener(_words())
    out = []
    for word, path in paths:
        heard = {"plain": listener.hear(listener.audio(path))}
        if "noise" in checks:
            heard["noise"] = listener.hear(listener.audio(path, 20))
        if "open" in checks:
            heard["open"] = listener.hear(listener.audio(path), "open")
        out.append((word, heard))
    return out


def hear_all(clips, checks=("plain",)):
    """{word: {check: what was heard}} for a list of (word, path), on all cores."""
    n = os.cpu_count() or 2
    parts = [(clips[i::n], checks) for i in range(n)]
    with multiprocessing.Pool(n) as pool:
        return {w: h for part in pool.map(_hear_clips, parts) for w, h in part}


def report_resource(resource, checks):
    words = _words()
    clips = [(w, os.path.join(resource, "Word List", w + ".wav")) for w in words]
    heard = hear_all(clips, checks)
    for check in checks:
        wrong = [(w, heard[w][check]) for w in words if heard[w][check] != w]
        print("%-6s %3d of %d heard right; wrong: %s" % (
            check, len(words) - len(wrong), len(words),
            ", ".join("%s as %s" % (w, h or "nothing") for w, h in wrong) or "none"))
    same_lesson = sorted({(w, heard[w]["plain"]) for lesson in _lessons() for w in lesson
                          if heard[w]["plain"] in lesson and heard[w]["plain"] != w})
    print("heard as another word of its own lesson: %s" % (
        ", ".join("%s as %s" % p for p in same_lesson) or "none"))


def _sentence_words(sentence):
    return [w for w in "".join(c.lower() if c.isalpha() else " " for c in sentence).split()]


def _hear_sentences(part):
    listener = Listener(_words())
    out = []
    for word, sentence, path in part:
        said = _sentence_words(sentence)
        slot = "( %s )" % " | ".join(_words())
        rule = " ".join(slot if w == word else w for w in said)
        listener.decoder.set_jsgf_string(
            "sentence", "#JSGF V1.0;\ngrammar sentence;\npublic <s> = %s;\n" % rule)
        pcm = listener.audio(path)
        placed = listener.hear(pcm, "sentence").split()
        at = said.index(word)
        out.append((word, placed[at] if len(placed) == len(said) else "",
                    listener.hear(pcm, "open")))
    return out


def report_sentences(resource):
    table = sounds.sentences()
    jobs = [(w, table[w], os.path.join(resource, "Sentences", w + ".wav")) for w in _words()]
    n = os.cpu_count() or 2
    with multiprocessing.Pool(n) as pool:
        heard = [r for part in pool.map(_hear_sentences, [jobs[i::n] for i in range(n)])
                 for r in part]
    heard.sort()
    placed = [w for w, p, _ in heard if p == w]
    anywhere = [w for w, _, o in heard if w in o.split()]
    print("sentences: the word found in its place in %d of %d; wrong: %s" % (
        len(placed), len(heard), ", ".join("%s as %s" % (w, p or "nothing")
                                           for w, p, _ in heard if p != w) or "none"))
    print("sentences: the word heard with the open vocabulary in %d of %d; missed: %s" % (
        len(anywhere), len(heard), ", ".join(w for w, _, o in heard if w not in o.split())))
    print("found one way or the other: %d of %d" % (len(set(placed) | set(anywhere)),
                                                   len(heard)))


def _render(args):
    how, word, path = args
    sounds.render(how, word, path, sounds.MAX_WORD_MS)


def report_voices(out):
    words = _words()
    jobs = []
    for how in VOICES + COMPARED:
        folder = os.path.join(out, how.replace(":", "-").replace(" ", "-"))
        os.makedirs(folder, exist_ok=True)
        jobs += [(how, w, os.path.join(folder, w + ".wav")) for w in words]
    with multiprocessing.Pool(os.cpu_count() or 2) as pool:
        pool.map(_render, jobs)
    heard = hear_all([((how, w), path) for how, w, path in jobs])
    for how in VOICES + COMPARED:
        right = sum(heard[(how, w)]["plain"] == w for w in words)
        print("%-42s %3d of %d" % (how, right, len(words)))
    chosen = {}
    for w in words:
        chosen[w] = next((how for how in VOICES if heard[(how, w)]["plain"] == w), VOICES[0])
    print("first voice heard right, where not %s:" % VOICES[0])
    for w, how in sorted(chosen.items()):
        if how != VOICES[0]:
            print('    "%s": "%s",  # (%s)' % (w, how, heard[(VOICES[0], w)]["plain"]
                                            or "nothing"))
    print("with those: %d of %d" % (sum(heard[(chosen[w], w)]["plain"] == w for w in words),
                                   len(words)))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--voices":
        report_voices(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[2] == "--sentences":
        report_sentences(sys.argv[1])
    elif len(sys.argv) in (2, 3) and sys.argv[2:] in ([], ["--open"]):
        report_resource(sys.argv[1], ("plain", "noise") + (("open",) if sys.argv[2:] else ()))
    else:
        raise SystemExit(__doc__)
