#!/usr/bin/python3
"""A teacher's list, end to end, on the real program and a real sound server.

    classlists_test.py BIN_DIR [SHOTS_DIR] [--earlier EARLIER_BIN_DIR]

A list of five words none of the built-in lists has ("Week 12: space words") is in the data
folder, as the Lists window saves it: each word with a picture of its own colour, but the last
without one (the neutral picture shows), and a spoken sound of its own shape. On a private X
server with a window manager and a private PulseAudio server (as sound_test.py):

  a child signs in by typing, presses "Class lists" on the map, picks the list from the panel
  and answers every word (four right, one wrong); each word is heard once on the sink, after
  its picture shows and before the answer field opens; "Test Complete" and "80% correct.";
  Stop. The player file is exactly a new player's (the test is not in it) and the kept-tests
  file beside it holds the test under the list's name with every answer;
  the teacher opens Progress... for the child and saves the PDF: it names the list, and so does
  the window's table (read from the window's own map of its controls, VT_WIDGET_MAP; a
  screenshot is kept).

With --earlier, the program of an earlier build (one that knows nothing of teacher's lists) is
then started on the same data folder and the child signs in there: no warning box may come up
(it says so of a player file it finds damaged), and the map shows.

Screenshots of the main steps are kept in SHOTS_DIR when given. Exit status 0: passed, 77
skipped (no PulseAudio server can start).
"""

import datetime
import io
import os
import struct
import subprocess
import sys
import time
import wave

from PIL import Image

import e2e_test
import sounddetect
from e2e_test import ANSWER_FIELD, COMPLETE_TEXT, SCORE_TEXT, WORD_PROBES
from sound_test import CLIP_RATE, HOLD, SoundRun, chirp, run_with_sound
from soundserver import RATE

LIST_NAME = "Week 12: space words"
WORDS = ["rocket", "comet", "galaxy", "orbit", "nebula"]
NO_PICTURE = "nebula"
ANSWERS = {"rocket": "rocket", "comet": "Comet", "galaxy": "galaxy", "orbit": "orbitt",
           "nebula": "NEBULA"}
CORRECT = sum(ANSWERS[w].lower() == w for w in WORDS)
CHILD = "Ada Vale"
ALIGN = 0.005

# The map's "Class lists" button, and the panel's first row.
CLASS_LISTS_BUTTON = (616 + 62, 564 + 16)
FIRST_ROW = (264 + 60, 225 + 10)
# Player Options and the progress window, client coordinates.
PROGRESS_BUTTON = (293, 182)


def list_colour(i):
    """Colours far from each other, from the built-in fixture's and from the neutral picture."""
    return [(230, 30, 30), (30, 160, 40), (40, 60, 220), (200, 40, 200)][i]


def png_bytes(colour):
    out = io.BytesIO()
    Image.new("RGB", (120, 120), colour).save(out, "PNG")
    return out.getvalue()


def wav_bytes(samples):
    out = io.BytesIO()
    with wave.open(out, "wb") as sound:
        sound.setnchannels(1)
        sound.setsampwidth(2)
        sound.setframerate(CLIP_RATE)
        sound.writeframes(samples.tobytes())
    return out.getvalue()


def escaped(text):
    out = ""
    for c in text.encode("latin-1"):
        if c == 0x5C:
            out += "\\\\"
        elif c == 9:
            out += "\\t"
        elif c < 0x20 or 0x7F <= c < 0xA0:
            out += "\\x%02X" % c
        else:
            out += chr(c)
    return out.encode("latin-1")


def list_file_bytes(name, words, saved_at):
    """A list file as players/TeacherLists.h lays it out. `words`: (word, png, wav)."""
    body = b"N\t" + escaped(name) + b"\nL\ten\nS\t%d\nK\t%d\n" % (saved_at, len(words))
    for word, picture, sound in words:
        body += b"W\t" + escaped(word) + b"\t\t%d\t%d\t0\n" % (len(picture), len(sound))
    body += b"M\n" + b"".join(picture + sound for _, picture, sound in words)
    check = 14695981039346656037
    for byte in body:
        check = ((check ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    check_text = b"%016x" % check
    fixed = len(b"VT List 1") + 1 + 2 + 1 + len(check_text) + 1 + len(body)
    total = fixed + 1
    while fixed + len(str(total)) != total:
        total = fixed + len(str(total))
    return b"VT List 1\nC\t%d\t" % total + check_text + b"\n" + body


def unescaped(text):
    out, i = bytearray(), 0
    while i < len(text):
        if text[i] == 0x5C:
            code = text[i + 1:i + 2]
            if code == b"x":
                out.append(int(text[i + 2:i + 4], 16))
                i += 4
                continue
            out.append({b"\\": 0x5C, b"t": 9}[code])
            i += 2
            continue
        out.append(text[i])
        i += 1
    return out.decode("latin-1")


def read_list_file(data):
    """A list file's name, language and words, each word as (word, sentence, png, word's wav,
    sentence's wav); fails on a file that is not whole."""
    head, _, rest = data.partition(b"\n")
    assert head == b"VT List 1", head
    c_line, _, body = rest.partition(b"\n")
    _, size, check = c_line.split(b"\t")
    assert int(size) == len(data), "the file holds %d bytes, not %s" % (len(data), size)
    fnv = 14695981039346656037
    for byte in body:
        fnv = ((fnv ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    assert b"%016x" % fnv == check, "the file's check fails"
    fields, words, at = {}, [], 0
    while True:
        end = body.index(b"\n", at)
        line = body[at:end].split(b"\t")
        at = end + 1
        if line[0] == b"M":
            break
        if line[0] == b"W":
            words.append((unescaped(line[1]), unescaped(line[2])) +
                         tuple(int(n) for n in line[3:6]))
        else:
            fields[line[0].decode()] = unescaped(line[1])
    out = []
    for word, sentence, *sizes in words:
        blobs = []
        for size in sizes:
            blobs.append(body[at:at + size])
            at += size
        out.append((word, sentence, *blobs))
    assert at == len(body), "%d bytes after the last sound" % (len(body) - at)
    assert int(fields["K"]) == len(out), fields
    return fields["N"], fields["L"], out


def word_on(colours):
    samples = set(colours)
    if len(samples) != 1:
        return None
    colour = samples.pop()
    for i, word in enumerate(WORDS[:4]):
        if list_colour(i) == colour:
            return word
    return None


def save_button(shot):
    """Where "Save as PDF..." is in a screenshot of the progress window: the left of the two
    buttons at its bottom right, found by their top edges (long darker runs of one row)."""
    pixels = shot.convert("L").load()
    w, h = shot.size
    background = pixels[2, h - 20]
    for y in range(h - 60, h - 5):
        runs, start = [], None
        for x in range(w // 2, w):
            dark = pixels[x, y] < background - 25
            if dark and start is None:
                start = x
            elif not dark and start is not None:
                if x - start > 40:
                    runs.append((start, x))
                start = None
        if len(runs) == 2:
            return (runs[0][0] + runs[0][1]) // 2, y + 10
    raise AssertionError("no buttons at the bottom of the progress window")


class ListRun(SoundRun):
    """The sound test's run (its sound server, recorder and screen reading), on a data folder
    that holds the list."""

    def __init__(self, bin_dir, shots_dir, root, server, earlier=None):
        super().__init__(bin_dir, None, root, server)
        self.shots_dir = shots_dir
        self.earlier = earlier
        self.clips = {}  # each word's sound as the sink should carry it
        self.asked = []
        # Where the teacher's windows say their controls are (platform/teacher/WidgetMap.h).
        self.maps = os.path.join(root, "maps")
        os.makedirs(self.maps)
        self.env["VT_WIDGET_MAP"] = self.maps

    def plant_list(self):
        """The list, written as the Lists window saves it."""
        words = []
        for i, word in enumerate(WORDS):
            samples = chirp(i + 3)
            self.clips[word] = sounddetect.load_clip(self.write_clip(word, samples), RATE)
            picture = png_bytes(list_colour(i)) if word != NO_PICTURE else b""
            words.append((word, picture, wav_bytes(samples)))
        saved_at = e2e_test.pack_time(datetime.datetime.now())
        with open(os.path.join(self.data, "e2elist0000000001.vtlist"), "wb") as f:
            f.write(list_file_bytes(LIST_NAME, words, saved_at))

    def write_clip(self, word, samples):
        path = os.path.join(self.root, word + ".wav")
        with open(path, "wb") as f:
            f.write(wav_bytes(samples))
        return path

    def controls(self, window):
        """A teacher's window's controls and rows now: {name: (x, y, width, height, text)}."""
        try:
            with open(os.path.join(self.maps, window + ".map"), encoding="utf-8") as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return {}
        found = {}
        for line in lines:
            name, x, y, w, h, text = line.split("\t", 5)
            found[name] = (int(x), int(y), int(w), int(h), text)
        return found

    # ---- The screen, read directly

    def probes(self):
        ox, oy = self.origin
        return self.x.pixels([(ox + x, oy + y) for x, y in WORD_PROBES])

    def asked_word(self, previous):
        """The word whose picture shows; the neutral picture (no colour of ours, not the empty
        white area) is the word without a picture."""
        colours = self.probes()
        word = word_on(colours)
        if word:
            return word
        if set(colours) != {(255, 255, 255)} and NO_PICTURE not in previous and \
                len(set(colours)) > 1:
            return NO_PICTURE
        return None

    # ---- Steps

    def child_takes_the_list(self):
        self.start_with_sound()
        self.session.type(CHILD)
        self.session.key("Return")
        self.wait_screen("the map", lambda s: e2e_test.shows(s, self.lesson_button, 432, 568))
        self.keep("10-map-with-class-lists")
        self.click_stage(*CLASS_LISTS_BUTTON)
        self.wait_screen("the class lists' panel",
                         lambda s: s.getpixel((250, 175)) == (255, 255, 255), 10)
        time.sleep(0.3)
        self.keep("11-class-lists-panel")
        self.click_stage(*FIRST_ROW)
        self.started = time.time()
        for n in range(len(WORDS)):
            seen = [a[0] for a in self.asked]
            word, shown = self.poll("word %d of the list" % (n + 1),
                                    lambda: (lambda w: w if w not in seen else None)(
                                        self.asked_word(seen)), 30)
            _, opened = self.poll("the answer field to open for %s" % word, self.answer_open, 20)
            self.asked.append((word, shown, opened))
            if n == 1:
                self.keep("12-list-word")
            for letter in ANSWERS[word]:
                self.session.type(letter)
                time.sleep(0.05)
            self.wait_screen("the answer %r to show" % ANSWERS[word],
                             lambda s: self.large.read(s, ANSWER_FIELD) == ANSWERS[word], 10)
            if n == 2:
                self.keep("13-list-typing")
            self.session.key("Return")
            self.poll("the picture of %s to clear" % word,
                      lambda: set(self.probes()) == {(255, 255, 255)}, 10)
        self.wait_screen('"Test Complete"',
                         lambda s: self.large.read(s, COMPLETE_TEXT) == "Test Complete", 20)
        score = self.large.read(self.shot(), SCORE_TEXT)
        want = "%d%% correct." % int(CORRECT * 100.0 / len(WORDS) + 0.5)
        assert score == want, "the screen says %r, not %r" % (score, want)
        self.keep("14-list-result")
        self.click_stage(177 + 31, 2 + 31)
        self.wait_screen("the sign-in panel after Stop",
                         lambda s: e2e_test.shows(s, self.sign_in_panel, 193, 130, share=0.8))
        time.sleep(1.0)
        self.recorder.stop()

    def check_heard(self):
        rec = self.recorder.samples()
        t = self.recorder.time_of
        onsets = []
        for word, shown, opened in self.asked:
            heard = [t(s) for s in sounddetect.find(rec, self.clips[word], pieces=3,
                                                    slack=int(HOLD * RATE))]
            assert len(heard) == 1, "%s heard %d times: %s" % (word, len(heard), heard)
            clip_s = len(self.clips[word]) / RATE
            assert heard[0] >= shown[0] - ALIGN, "%s heard before its picture" % word
            assert heard[0] + clip_s <= opened[1] + ALIGN, \
                "%s still sounding when the answer field opened" % word
            onsets.append(heard[0])
            print("%s: heard %.0f ms after its picture showed" % (
                word, (heard[0] - sum(shown) / 2) * 1000))
        assert onsets == sorted(onsets)
        assert sorted(w for w, _, _ in self.asked) == sorted(WORDS)

    def check_files(self):
        with open(os.path.join(self.data, CHILD + ".vtp"), "rb") as f:
            stored = f.read()
        new_player = CHILD.encode().ljust(32, b"\0") + struct.pack("<ii", 0, 0) + \
            e2e_test.fourcc("PATN") + struct.pack("<i", 0)
        assert stored == new_player, "the player file changed: %r" % stored
        with open(os.path.join(self.data, CHILD + ".kept"), "rb") as f:
            kept = f.read().decode("latin-1").split("\n")
        assert kept[0] == "VT Kept 1", kept
        test = kept[1].split("\t")
        assert test[0] == "T" and test[2] == "list" and test[4] == LIST_NAME, test
        assert (int(test[5]), int(test[6])) == (CORRECT, len(WORDS)), test
        answers = [line.split("\t") for line in kept[2:] if line]
        assert [a[2] for a in answers] == [w for w, _, _ in self.asked], answers
        assert all((a[1] == "1") == (ANSWERS[a[2]].lower() == a[2]) for a in answers), answers
        assert all(a[3] == ANSWERS[a[2]] for a in answers), answers

    def teacher_sees_the_list(self):
        self.session.type("Teacher")
        self.session.key("Return")
        dialog = self.session.find_window("Player Options")
        self.session.activate(dialog)
        self.session.click(dialog, *e2e_test.FIRST_LIST_ROW)
        self.session.click(dialog, *PROGRESS_BUTTON)
        window = self.session.find_window("Progress", 20)
        self.session.activate(window)
        percent = "%s: %d %%" % (LIST_NAME, int(CORRECT * 100.0 / len(WORDS) + 0.5))
        e2e_test.wait_until("the progress window's table to name the list", lambda: [
            text for name, (_, _, _, _, text) in self.controls("progress").items()
            if name.startswith("classTable/") and CHILD in text and percent in text], 20)
        self.keep("15-progress-window")
        # The chart's label and the table name the list; the PDF says it in words.
        self.session.click(window, *save_button(self.session.screenshot(window)))
        save = e2e_test.wait_until("the save dialog", lambda: (
            lambda a: a if a not in ("", window, dialog, self.window) else None)(
                self.session.active_window()), 15)
        pdf = os.path.join(self.root, "out", "progress.pdf")
        os.makedirs(os.path.dirname(pdf), exist_ok=True)
        self.session.key("ctrl+a")
        self.session.type(pdf)
        self.session.key("Return")
        e2e_test.wait_until("the save dialog to close", lambda: self.session.window_gone(save), 15)
        e2e_test.wait_until("the PDF", lambda: os.path.isfile(pdf) and os.path.getsize(pdf), 20)
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True,
                              check=True).stdout.decode("utf-8", "replace")
        assert percent in text, "the PDF does not say %r:\n%s" % (percent, text)
        assert "1 on class lists" in text, text
        if self.shots_dir:
            subprocess.run(["pdftoppm", "-png", "-r", "60", "-f", "2", "-l", "2", pdf,
                            os.path.join(self.shots_dir, "16-progress-pdf")], check=True)
        self.session.activate(window)
        self.session.key("Escape")
        e2e_test.wait_until("the progress window to close",
                            lambda: self.session.window_gone(window), 15)
        self.session.activate(dialog)
        self.session.click(dialog, *e2e_test.DONE_BUTTON)
        e2e_test.wait_until("the options to close", lambda: self.session.window_gone(dialog), 15)

    def earlier_build_reads_the_child(self):
        self.program.terminate()
        self.program.wait(timeout=20)
        app = os.path.join(self.root, "earlier")
        os.makedirs(app)
        subprocess.run(["cp", "-a", os.path.join(self.earlier, "vocky-tappit"),
                        os.path.join(self.earlier, "resource"), app], check=True)
        with open(os.path.join(self.app, "Vocky Tappit.ini")) as f:
            settings = f.read()
        with open(os.path.join(app, "Vocky Tappit.ini"), "w") as f:
            f.write(settings)
        self.program = self.session.start([os.path.join(app, "vocky-tappit")], self.env,
                                          "earlier")
        self.window = self.session.find_window(e2e_test.TITLE, 30)
        self.session.activate(self.window)
        self.session.key("space")
        self.wait_screen("the earlier build's sign-in",
                         lambda s: e2e_test.shows(s, self.sign_in_panel, 193, 130, share=0.8))
        self.session.type(CHILD)
        self.session.key("Return")
        self.wait_screen("the earlier build's map",
                         lambda s: e2e_test.shows(s, self.lesson_button, 432, 568))
        time.sleep(1.5)
        out = subprocess.run(["xdotool", "search", "--name", "^Warning$"],
                             env=dict(os.environ, DISPLAY=self.session.display),
                             capture_output=True, text=True)
        assert not out.stdout.strip(), "the earlier build showed a warning for the child"
        self.keep("17-earlier-build-map")
        print("the earlier build (%s) signed the child in without a warning" % self.earlier)

    def run(self):
        self.plant_list()
        self.child_takes_the_list()
        self.check_heard()
        self.check_files()
        self.teacher_sees_the_list()
        if self.earlier:
            self.earlier_build_reads_the_child()


def main():
    args = sys.argv[1:]
    earlier = None
    if "--earlier" in args:
        at = args.index("--earlier")
        earlier = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    bin_dir = os.path.abspath(args[0])
    shots_dir = os.path.abspath(args[1]) if len(args) > 1 else None
    return run_with_sound("classlists", lambda root, server: ListRun(bin_dir, shots_dir, root,
                                                                     server, earlier))


if __name__ == "__main__":
    sys.exit(main())
