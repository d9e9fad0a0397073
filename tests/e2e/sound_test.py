#!/usr/bin/python3
"""Every word reaches the speaker: the real program on a real sound server, end to end.

    sound_test.py BIN_DIR [KEEP_DIR]

Starts a private PulseAudio server whose only sink is a null sink, records that sink's monitor,
and runs the program on it through OpenAL's PulseAudio output, on a private X server with a
window manager, driven by real keys and clicks. Each word of the fixture list has a sound of its
own shape (a chirp), and a sentence of its own (a run of notes), so the recording says which
word or sentence was heard and when. Then:

  on the map, Help plays the map's help clip, and Space stops it;
  a child takes lesson 1 with the class's sentences on (the default): for each word, its clip,
  then its sentence, then its clip again are heard, in the asked order, after its picture shows;
  the answer field opens when the word has been said once, before the sentence ends; a click on
  the picture says all three again; a Return while one sentence plays cuts the saying off (the
  word is not said again, and nothing more is heard); every key typed is heard as a click;
  Stop: nothing more is heard;
  the teacher's switch is turned off in the data folder: the child takes the lesson again and
  each word is heard once, before the answer field opens, and never its sentence; Stop;
  the child takes the lesson again and the sound server is killed after the second word: the
  program says once that it runs silent, the test goes on to "Test Complete", and the result is
  recorded in the player file.

Prints the figures: picture shown to the word's first sample at the sink (median and worst, with
sentences and without), key press to its click. The recording and a picture of its waveform with the events marked are
written to KEEP_DIR when given. Exits 77 (skipped) where no PulseAudio server can start.
"""

import json
import os
import statistics
import struct
import sys
import time
import wave

import numpy as np
from PIL import Image, ImageDraw

import e2e_test
import sounddetect
import soundserver
from e2e_test import (ANSWER_FIELD, LESSON_1, PICTURE, WORD_PROBES, caret_in, shows,
                      word_of)
from soundserver import RATE
from xdirect import XDirect

# Lower case: keys are pressed one by one without Shift.
ANSWERS = {"bite": "bite", "robe": "robe", "cute": "cutee", "can": "can", "cane": "cane",
           "pin": "pin", "pine": "pin", "whale": "whale", "rob": "", "cake": "cake"}
CLIP_RATE = 22050
# Between two keys, so that their clicks never overlap even when a busy machine holds the
# program up for a moment: a key pressed while the click before still sounds restarts it.
KEY_GAP = 0.25
CLICK_LATE = 1.5      # the longest a key's click may lag behind it on a busy machine
REPEATED = 1           # the word (by asking) whose picture is clicked to hear it again
CUT = 4                # the word (by asking) answered with Return while its sentence plays
INTO_SENTENCE = 0.2    # how long after the answer field opened that Return comes
SAYING = 1.9           # long enough for word, sentence and word to be said on a busy machine
KILL_AFTER = 2         # words of the second test heard before the server is killed
SILENCE = 0.002        # loudness of a quiet sink (it holds exact zeros)
ALIGN = 0.005          # how far the recording's time line may be off the monotonic clock
# A click is 28 ms of noise: a stretch of a word or of speech matches it by chance up to about
# 0.3, and a click whose mixing was held up on a busy machine loses some of its shape.
CLICK_THRESHOLD = 0.5
# The longest hold a word may have on its way and still count as heard: on a busy machine the
# sound server sometimes runs short of samples for a moment.
HOLD = 0.1


def chirp(i):
    """Word i's sound: a sweep of its own range, direction and pace, 300 ms. No two words
    sweep at a pace within 900 Hz a second of each other, so that even a tenth of a second of
    one never matches another."""
    n = CLIP_RATE * 300 // 1000
    t = np.arange(n) / CLIP_RATE
    low, span = 250 + 110 * i, 500 + 280 * i
    f0, f1 = (low, low + span) if i % 2 == 0 else (low + span, low)
    phase = 2 * np.pi * (f0 * t + (f1 - f0) * t * t / (2 * t[-1]))
    fade = np.minimum(1, np.minimum(t, t[-1] - t) / 0.01)
    return (9000 * np.sin(phase) * fade).astype("<i2")


def notes(i):
    """Word i's sentence: six steady notes of 100 ms, 600 ms in all. A steady note matches no
    stretch of a sweep, and no two sentences hold the same two notes at the same place."""
    n = CLIP_RATE // 10
    t = np.arange(n) / CLIP_RATE
    fade = np.minimum(1, np.minimum(t, t[-1] - t) / 0.005)
    return np.concatenate([
        (9000 * np.sin(2 * np.pi * (330 + 70 * ((7 * i + 5 * k + k * k) % 23)) * t) * fade)
        for k in range(6)]).astype("<i2")


def write_clip(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as sound:
        sound.setnchannels(1)
        sound.setsampwidth(2)
        sound.setframerate(CLIP_RATE)
        sound.writeframes(samples.tobytes())


def write_word_sounds(fixtures):
    for i, word in enumerate(LESSON_1):
        write_clip(os.path.join(fixtures, "resource", "Word List", word + ".wav"), chirp(i))
        write_clip(os.path.join(fixtures, "resource", "Sentences", word + ".wav"), notes(i))


def find_resource(folder, name):
    for entry in sorted(os.listdir(folder)):
        if os.path.splitext(entry)[0] == name:
            return os.path.join(folder, entry)
    raise AssertionError("no %s in %s" % (name, folder))


class SoundRun(e2e_test.Run):
    def __init__(self, bin_dir, keep_dir, root, server):
        super().__init__(bin_dir, None, root)
        self.keep_dir = keep_dir
        self.server = server
        write_word_sounds(os.path.join(root, "fixtures"))
        # The program's own choice of output (the sound server, then ALSA), whatever the test
        # runner set for the unit tests.
        self.session.env.pop("ALSOFT_DRIVERS", None)
        self.env.pop("ALSOFT_DRIVERS", None)
        self.env.update(server.client_env())
        self.x = XDirect(self.session.display)
        self.recorder = soundserver.Recorder(server)
        res = os.path.join(self.app, "resource")
        self.clips = {w: sounddetect.load_clip(os.path.join(root, "fixtures", "resource",
                                                            "Word List", w + ".wav"), RATE)
                      for w in LESSON_1}
        self.sentences = {w: sounddetect.load_clip(os.path.join(
            root, "fixtures", "resource", "Sentences", w + ".wav"), RATE) for w in LESSON_1}
        self.key_click = sounddetect.load_clip(
            find_resource(os.path.join(res, "General"), "Key Click"), RATE)
        self.help_clip = sounddetect.load_clip(
            find_resource(os.path.join(res, "Tappit and Midi"), "OC T5"), RATE)
        self.events = []   # (monotonic time, kind, label)
        # [word, picture shown, answer field open, picture clicked, Return pressed, sentences]
        # of the first two tests
        self.asked = []
        self.keys = []     # monotonic times of the keys typed into the answer field
        self.origin = None

    def close(self):
        self.recorder.stop()
        self.x.close()
        super().close()
        self.server.close()

    # ---- The screen, read directly

    def stage_origin(self):
        x, y, _, _ = self.session.geometry(self.window)
        return x, y

    def word_on_screen(self):
        ox, oy = self.origin
        return word_of(self.x.pixels([(ox + x, oy + y) for x, y in WORD_PROBES]))

    def answer_open(self):
        ox, oy = self.origin
        x0, y0, x1, y1 = ANSWER_FIELD
        return caret_in(self.x.region(ox + x0, oy + y0, x1 - x0, y1 - y0))

    def poll(self, what, condition, seconds):
        """Polls the screen every few milliseconds. Returns the value and when it changed: the
        moments of the last read that did not see it and of the first that did (each taken
        before its read was asked for)."""
        deadline = time.monotonic() + seconds
        before = time.monotonic()
        while True:
            asked = time.monotonic()
            value = condition()
            if value:
                return value, (before, asked)
            if asked > deadline:
                raise AssertionError("gave up waiting (%.0f s) for %s" % (seconds, what))
            before = asked
            time.sleep(0.002)

    def mark(self, kind, label=""):
        self.events.append((time.monotonic(), kind, label))

    def click_stage(self, x, y):
        self.mark("click", "%d,%d" % (x, y))
        self.session.click(self.window, x, y)

    # ---- Steps

    def start_with_sound(self):
        self.recorder.start()
        self.start()
        self.origin = self.stage_origin()

    def sign_in(self):
        self.session.type(e2e_test.CHILD)
        self.session.key("Return")
        self.wait_screen("the map", lambda s: shows(s, self.lesson_button, 432, 568))

    def help_on_the_map(self):
        # Help, in the interface bar; Space ends the help while it speaks.
        self.click_stage(563 + 20, 3 + 20)
        self.mark("help")
        time.sleep(1.2)
        self.mark("space", "ends help")
        self.x.key("space")
        time.sleep(1.5)

    def answer_word(self, n, word, record, sentences):
        opened = self.poll("the answer field to open for %s" % word, self.answer_open, 20)[1]
        # Keys wait for the whole saying, so that no click sounds over a word or sentence,
        # except where a Return is to cut the sentence.
        saying = SAYING if sentences else 0.8
        if record:
            self.asked[-1][2] = opened
            if sentences and n == CUT:
                time.sleep(INTO_SENTENCE)
                self.asked[-1][4] = self.x.key("Return")
                self.mark("return", "cuts " + word)
                self.poll("the picture of %s to clear" % word,
                          lambda: self.word_on_screen() != word, 10)
                return
            time.sleep(saying)
            if n == REPEATED:
                self.asked[-1][3] = time.monotonic()
                self.mark("click", "picture")
                self.session.click(self.window, PICTURE[0] + 60, PICTURE[1] + 60)
                time.sleep(saying)
        for letter in ANSWERS[word]:
            pressed = self.x.key(letter)
            if record:
                self.keys.append(pressed)
            time.sleep(KEY_GAP)
        self.wait_screen("the answer %r to show" % ANSWERS[word],
                         lambda s: self.large.read(s, ANSWER_FIELD) == ANSWERS[word], 10)
        self.x.key("Return")
        self.poll("the picture of %s to clear" % word, lambda: self.word_on_screen() != word, 10)

    def take_lesson(self, record, kill_after=None, sentences=True):
        self.click_stage(432 + 21, 568 + 14)
        seen = []
        for n in range(len(LESSON_1)):
            if kill_after is not None and n == kill_after:
                self.mark("kill", "sound server")
                self.server.kill()
            word, shown = self.poll("word %d of the test" % (n + 1), self.word_on_screen, 30)
            assert word not in seen, "%s was asked twice" % word
            seen.append(word)
            if record:
                self.asked.append([word, shown, None, None, None, sentences])
                self.events.append((sum(shown) / 2, "picture", word))
            self.answer_word(n, word, record, sentences)
        self.wait_screen('"Test Complete"',
                         lambda s: self.large.read(s, e2e_test.COMPLETE_TEXT) == "Test Complete",
                         20)

    def stop(self):
        self.click_stage(177 + 31, 2 + 31)
        self.mark("stop")
        self.wait_screen("the sign-in panel after Stop",
                         lambda s: shows(s, self.sign_in_panel, 193, 130, share=0.8))
        time.sleep(1.5)
        self.mark("end")

    def switch_sentences(self, on):
        """What the teacher's switch writes into the data folder."""
        with open(os.path.join(self.data, "Class Settings.txt"), "w") as f:
            f.write("VT Class 1\nSayInSentence=%d\n" % on)

    def run(self):
        self.start_with_sound()
        self.sign_in()
        self.help_on_the_map()
        self.take_lesson(record=True)
        self.stop()
        # The switch is read as each test begins: this program follows it without a restart.
        self.switch_sentences(False)
        self.sign_in()
        self.take_lesson(record=True, sentences=False)
        self.stop()
        self.check_what_was_heard()
        # Again, and the sound server goes away halfway.
        self.sign_in()
        self.take_lesson(record=False, kill_after=KILL_AFTER)
        assert self.program.poll() is None, "the program ended when the sound server went away"
        self.stop()
        assert self.program.poll() is None, "the program ended after the sound server went away"
        self.check_going_on_silent()

    # ---- What was heard

    def check_what_was_heard(self):
        self.recorder.stop()
        rec = self.recorder.samples()
        self.found = {}
        try:
            self.check_recording(rec)
        finally:
            self.keep_recording(rec)

    def check_recording(self, rec):
        t = self.recorder.time_of
        # The help clip after Help; nothing of it after Space.
        help_at, space_at = [e[0] for e in self.events if e[1] == "help"][0], \
            [e[0] for e in self.events if e[1] == "space"][0]
        heard = [t(s) for s in sounddetect.find(rec, self.help_clip[:RATE // 2])]
        self.found["help"] = heard
        assert len(heard) == 1 and help_at - 0.5 < heard[0] < space_at, \
            "the help clip: heard at %s (Help at %.3f, Space at %.3f)" % (heard, help_at, space_at)
        quiet = sounddetect.loudness(rec, self.recorder.sample_at(space_at + 0.25),
                                     self.recorder.sample_at(space_at + 1.4))
        assert quiet < SILENCE, "the help went on after Space (loudness %.4f)" % quiet

        # Each word after its picture; with sentences, word, sentence and word, the answer
        # field open after the first word and before the sentence ends; without, the word once
        # and before the answer field opens. A click on the picture says it all again; a Return
        # during the sentence leaves the word unsaid again and the rest silent.
        onsets = []
        self.latencies = {True: [], False: []}
        self.screen_steps = []
        for number, (word, shown, opened, clicked, returned, sentences) in enumerate(self.asked):
            label = "%s (%s sentences)" % (word, "with" if sentences else "without")
            clip_s = len(self.clips[word]) / RATE
            sentence_s = len(self.sentences[word]) / RATE
            between = [shown[0] - ALIGN, self.asked[number + 1][1][0] if number + 1 < len(
                self.asked) else self.events[-1][0]]
            # Looked for from this picture to the next only: the whole recording of two tests
            # is too long to search thirty times on a busy machine.
            a, b = self.recorder.sample_at(between[0]), self.recorder.sample_at(between[1])
            a, b = max(a, 0), min(b, len(rec))
            heard = [t(a + s) for s in sounddetect.find(rec[a:b], self.clips[word], pieces=3,
                                                        slack=int(HOLD * RATE))]
            said = [t(a + s) for s in sounddetect.find(rec[a:b], self.sentences[word],
                                                       pieces=3, slack=int(HOLD * RATE))]
            self.found[label] = heard
            self.found[label + " sentence"] = said
            times = 1 if returned else 2 if sentences else 1
            want = times * (2 if clicked else 1)
            assert len(heard) == want, "%s heard %d times, not %d: %s" % (
                label, len(heard), want, heard)
            first = heard[0]
            # The picture came between two reads of the screen, the field opened between two
            # others: each check gives the program the benefit of that doubt.
            assert first >= shown[0] - ALIGN, "%s heard %.0f ms before its picture" % (
                label, (shown[0] - first) * 1000)
            assert first + clip_s <= opened[1] + ALIGN, \
                "%s still sounding %.0f ms after the answer field opened" % (
                    label, (first + clip_s - opened[1]) * 1000)
            if not sentences:
                assert not said, "%s: its sentence heard at %s" % (label, said)
            elif returned:
                quiet = sounddetect.loudness(rec, self.recorder.sample_at(returned + 0.3),
                                             self.recorder.sample_at(between[1] - 0.05))
                assert quiet < SILENCE, "%s: heard after the Return that cut its sentence " \
                    "(loudness %.4f)" % (label, quiet)
            else:
                assert len(said) == want // 2, "%s: its sentence heard %d times, not %d: %s" % (
                    label, len(said), want // 2, said)
                # Word, sentence, word, each after the one before has ended.
                for k, sentence_at in enumerate(said):
                    before, after = heard[2 * k], heard[2 * k + 1]
                    assert before + clip_s - ALIGN <= sentence_at, \
                        "%s: sentence at %.3f before the word's end" % (label, sentence_at)
                    assert sentence_at + sentence_s - ALIGN <= after, \
                        "%s: word again at %.3f before the sentence's end" % (label, after)
                assert opened[0] <= said[0] + sentence_s, \
                    "%s: the answer field opened only after the sentence" % label
            if clicked:
                again = heard[times]
                assert clicked - ALIGN <= again <= clicked + 1.0, \
                    "%s again at %.3f, the click on its picture at %.3f" % (label, again, clicked)
            self.latencies[sentences].append((first - sum(shown) / 2) * 1000)
            self.screen_steps.append((shown[1] - shown[0]) * 1000)
            onsets.append(first)
        assert onsets == sorted(onsets), "the words were heard out of order"

        # A click of its own for every key, in the order of the keys. On a busy machine a click
        # may come after the next key was pressed, so each key takes the first click not yet
        # taken that is not before it: a key whose click never came leaves the last key of its
        # word without one (the next word's keys come seconds later).
        clicks = [t(s) for s in sounddetect.find(rec, self.key_click, CLICK_THRESHOLD)]
        self.found["clicks"] = clicks
        self.key_gaps = []
        taken = 0
        for pressed in self.keys:
            while taken < len(clicks) and clicks[taken] < pressed - ALIGN:
                taken += 1
            assert taken < len(clicks) and clicks[taken] <= pressed + CLICK_LATE, \
                "no click for the key pressed at %.3f" % pressed
            self.key_gaps.append((clicks[taken] - pressed) * 1000)
            taken += 1

        # Nothing after either Stop.
        stops = [e[0] for e in self.events if e[1] == "stop"]
        ends = [e[0] for e in self.events if e[1] == "end"]
        for stop_at, end_at in zip(stops, ends):
            after = sounddetect.loudness(rec, self.recorder.sample_at(stop_at + 0.3),
                                         self.recorder.sample_at(end_at))
            assert after < SILENCE, "heard after Stop (loudness %.4f)" % after

        every = self.latencies[True] + self.latencies[False]
        print("picture shown to the word's first sample at the sink: median %.0f ms, worst "
              "%.0f ms (with sentences: median %.0f ms, %s; without: median %.0f ms, %s; the "
              "screen read every %.0f ms at the median)" % (
                  statistics.median(every), max(every), statistics.median(self.latencies[True]),
                  ", ".join("%.0f" % v for v in self.latencies[True]),
                  statistics.median(self.latencies[False]),
                  ", ".join("%.0f" % v for v in self.latencies[False]),
                  statistics.median(self.screen_steps)))
        print("key press to its click: median %.0f ms, worst %.0f ms over %d keys" % (
            statistics.median(self.key_gaps), max(self.key_gaps), len(self.key_gaps)))

    def check_going_on_silent(self):
        with open(os.path.join(self.data, e2e_test.CHILD + ".vtp"), "rb") as f:
            stored = f.read()
        tests = struct.unpack_from("<i", stored, 44)[0]
        assert tests == 3, "the player file holds %d results, not 3" % tests
        with open(os.path.join(self.root, "program.log"), errors="replace") as f:
            log = f.read()
        said = [line for line in log.splitlines() if "running silent" in line]
        assert len(said) == 1, "the program said %d times that it runs silent:\n%s" % (
            len(said), log)
        assert "ALSA" not in log and "ALSOFT" not in log, "the libraries' own lines:\n" + log
        print("after the sound server was killed: %s" % said[0])

    # ---- A picture of the recording

    def keep_recording(self, rec):
        if not self.keep_dir:
            return
        os.makedirs(self.keep_dir, exist_ok=True)
        with wave.open(os.path.join(self.keep_dir, "recording.wav"), "wb") as f:
            f.setnchannels(1)
            f.setsampwidth(2)
            f.setframerate(RATE)
            f.writeframes((np.clip(rec, -1, 1) * 32767).astype("<i2").tobytes())
        with open(os.path.join(self.keep_dir, "events.json"), "w") as f:
            json.dump({"origin": self.recorder.origin(), "events": self.events,
                       "keys": self.keys, "asked": self.asked, "found": self.found}, f,
                      indent=1)
        start = min(e[0] for e in self.events) - 0.5
        end = max(e[0] for e in self.events) + 0.2
        draw_recording(rec, self.recorder, start, end, self.events, self.found, self.asked,
                       os.path.join(self.keep_dir, "recording.png"))


def draw_recording(rec, recorder, start, end, events, found, asked, path):
    """The waveform (peaks per column) over [start, end], with pictures (blue), the words and
    clips heard (green), key clicks (orange), Help, Space and Stop (red) marked."""
    width, height, band = 2400, 520, 300
    im = Image.new("RGB", (width, height), "white")
    d = ImageDraw.Draw(im)
    a, b = recorder.sample_at(start), recorder.sample_at(end)
    part = np.zeros(b - a)
    lo, hi = max(a, 0), min(b, len(rec))
    if hi > lo:
        part[lo - a:hi - a] = rec[lo:hi]
    columns = np.array_split(np.abs(part), width)
    mid = 60 + band // 2
    for x, col in enumerate(columns):
        peak = float(col.max()) if len(col) else 0.0
        h = int(min(peak / 0.35, 1.0) * band / 2)
        d.line([(x, mid - h), (x, mid + h)], fill=(60, 60, 60))

    def at(t):
        return int((t - start) / (end - start) * width)

    for t, kind, label in events:
        if kind == "picture":
            d.line([(at(t), 40), (at(t), height - 80)], fill=(40, 90, 255), width=2)
            d.text((at(t) + 3, 40), "pic " + label, fill=(40, 90, 255))
        elif kind in ("help", "space", "stop", "kill", "return"):
            d.line([(at(t), 20), (at(t), height - 60)], fill=(220, 30, 30), width=2)
            d.text((at(t) + 3, 20), kind, fill=(220, 30, 30))
    for word, times in found.items():
        for t in times:
            if word == "clicks":
                d.line([(at(t), height - 60), (at(t), height - 40)], fill=(255, 140, 0), width=2)
            else:
                d.line([(at(t), 60), (at(t), height - 100)], fill=(0, 160, 60), width=2)
                d.text((at(t) + 3, height - 100), word, fill=(0, 130, 40))
    d.text((10, height - 25), "blue: picture shown; green: clip heard (start); orange: key "
           "click heard; red: Help / Space / Stop.  %.1f s" % (end - start), fill="black")
    im.save(path)


def run_with_sound(name, make_run):
    """`e2e_test.run_end_to_end` of the run `make_run(root, server)` gives, on a sound server of
    its own; skipped where no PulseAudio server can start."""
    def make(root):
        try:
            server = soundserver.SoundServer(root)
        except soundserver.Unavailable as why:
            raise e2e_test.Skipped("no PulseAudio server can run here: %s" % why)
        try:
            return make_run(root, server)
        except BaseException:
            server.close()
            raise

    return e2e_test.run_end_to_end(name, make)


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    keep_dir = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    return run_with_sound("sound", lambda root, server: SoundRun(bin_dir, keep_dir, root,
                                                                 server))


if __name__ == "__main__":
    sys.exit(main())
