#!/usr/bin/python3
"""A child and a teacher, end to end, on the real program.

    e2e_test.py BIN_DIR [SHOTS_DIR] [--full-screen WIDTHxHEIGHT]

Runs a copy of BIN_DIR (the executable and its generated media) from a folder of its own, with
its own "Vocky Tappit.ini" naming a fresh data folder and a resource folder of test pictures, on
a private X server with a window manager, and drives it only through real input:

  the introduction is skipped; a second start raises the running window and leaves; a new child
  signs in by typing, chooses lesson 1 and answers every word (seven right, three wrong); the
  screen shows "Test Complete" and "70% correct."; Stop records the result; the teacher signs
  in, selects the child and exports the report; the window manager's close button and the quit
  question end the program.

The test pictures are plain colours, one per word, so the colour under the picture says which
word is being asked; their sounds are short beeps. The player file and the report are then
compared byte for byte with what those answers must give; only the moment the test ended and
its length come from the program, and they must lie within what the test itself saw.

With --full-screen the screen has that size and the settings file asks for full screen: the
window must fill the screen, every click goes to the screen pixels that show the stage position
meant (scaledscreen.py), and everything the test reads, it reads off the scaled screen. There is
no title bar then: the program is closed with the window manager's key (Alt+F4), and the boxes
and dialogs must come up in front of the full-screen window with the keyboard, by themselves.
F11 makes it a window of the stage's size and full screen again.

Screenshots of the main steps are kept in SHOTS_DIR when given. Exit status 0: passed.
"""

import datetime
import math
import os
import shutil
import struct
import sys
import tempfile
import time
import traceback
import wave

import numpy as np
from PIL import Image, ImageDraw, ImageSequence

import screentext
from scaledscreen import Layout
from xsession import XSession, wait_until

TITLE = "Vocky Tappit Assessment"
CHILD = "Zoe Lark"
LESSON_1 = ["bite", "robe", "cute", "can", "cane", "pin", "pine", "whale", "rob", "cake"]
# What the child types for each word: letter case does not matter; an extra letter, a missing
# letter (even one that makes another word of the list) and an empty answer are wrong.
ANSWERS = {"bite": "bite", "robe": "Robe", "cute": "cutee", "can": "CAN", "cane": "cane",
           "pin": "pin", "pine": "pin", "whale": "whale", "rob": "", "cake": "Cake"}
CORRECT = sum(ANSWERS[w].lower() == w for w in LESSON_1)

# Places on the 800 x 600 stage.
PICTURE = (340, 140, 120, 120)
ANSWER_FIELD = (312, 300, 492, 336)
COMPLETE_TEXT = (218, 160, 578, 196)
SCORE_TEXT = (218, 212, 578, 248)
PAUSE_MS = 1000  # before every word and after the last answer

# Player options dialog, client coordinates.
FIRST_LIST_ROW = (60, 22)
EXPORT_BUTTON = (293, 54)
DONE_BUTTON = (293, 238)

DAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def word_colour(i):
    """Ten colours far apart and unlike anything else on the assessment screen."""
    return ((37 * i + 201) % 256, (91 * i + 13) % 256, (53 * i + 157) % 256)


# ---- Fixtures

def make_fixture_resources(root):
    folder = os.path.join(root, "resource", "Word List")
    os.makedirs(folder)
    for i, word in enumerate(LESSON_1):
        picture = Image.new("P", (PICTURE[2], PICTURE[3]), 0)
        picture.putpalette(list(word_colour(i)) + [0, 0, 0] + [255] * 762)
        ImageDraw.Draw(picture).text((10, 100), word, fill=1)
        picture.save(os.path.join(folder, word + ".gif"))
        with wave.open(os.path.join(folder, word + ".wav"), "wb") as sound:
            sound.setnchannels(1)
            sound.setsampwidth(2)
            sound.setframerate(22050)
            n = 22050 * 60 // 1000
            sound.writeframes(b"".join(
                struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * k / 22050)))
                for k in range(n)))


def make_application_folder(bin_dir, root, full_screen=False):
    """A copy of the built program with its media, less the word pictures, sounds and sentences,
    which come from the fixture folder named in the settings file (a word without a sentence
    there is said alone)."""
    app = os.path.join(root, "app")
    os.makedirs(app)
    shutil.copy2(os.path.join(bin_dir, "vocky-tappit"), app)
    shutil.copytree(os.path.join(bin_dir, "resource"), os.path.join(app, "resource"),
                    ignore=lambda folder, names: [n for n in names
                                                  if n in ("Word List", "Sentences")])
    data = os.path.join(root, "data")
    os.makedirs(data)
    fixtures = os.path.join(root, "fixtures")
    make_fixture_resources(fixtures)
    with open(os.path.join(app, "Vocky Tappit.ini"), "w") as f:
        f.write("[general]\nVTDataPathWin=%s\nResourcePathWin=%s\n" % (data, fixtures))
        if full_screen:
            f.write("FullScreen=1\n")
    return app, data


# ---- What the files must hold

def unpack_time(packed):
    return datetime.datetime(1984 + (packed >> 26), ((packed >> 22) & 15) + 1,
                             ((packed >> 17) & 31) + 1, (packed >> 12) & 31,
                             (packed >> 6) & 63, packed & 63)


def pack_time(t):
    return (((t.year - 1984) % 64) << 26 | (t.month - 1) << 22 | (t.day - 1) << 17 |
            t.hour << 12 | t.minute << 6 | t.second)


def fourcc(code):
    return struct.pack("<I", int.from_bytes(code.encode(), "big"))


def expected_player_file(results):
    """A player file of the child, still at lesson 1's patterns, with these (finished at,
    elapsed ms) results of lesson 1."""
    data = CHILD.encode().ljust(32, b"\0") + struct.pack("<ii", 0, 0) + fourcc("PATN")
    data += struct.pack("<i", len(results))
    for finished_at, elapsed_ms in results:
        data += fourcc("TEST") + struct.pack("<Iiiii", finished_at, 0, CORRECT, len(LESSON_1),
                                             elapsed_ms)
    return data


def expected_report(finished_at, elapsed_ms):
    t = unpack_time(finished_at)
    date = "%s %s %2d %02d:%02d:%02d %d" % (DAYS[t.weekday()], MONTHS[t.month - 1], t.day,
                                            t.hour, t.minute, t.second, t.year)
    lines = ["%s\t0\t#1\tPatterns" % CHILD,
             "%s\tAssessment\t#1\t%d\t%d\t%6.1f" % (date, CORRECT, len(LESSON_1),
                                                   elapsed_ms * 0.001),
             ""]
    return "".join(line + "\r\n" for line in lines).encode()


# ---- Reading the screen

def picture_frames(path):
    with Image.open(path) as im:
        return [np.asarray(f.convert("RGBA"), dtype=np.int16) for f in ImageSequence.Iterator(im)]


def shows(shot, frames, x, y, share=0.9):
    """Whether one of a picture's frames is on the screen at (x, y): most of its opaque pixels
    within a small tolerance (other sprites may cover a little of it)."""
    screen = np.asarray(shot, dtype=np.int16)
    for frame in frames:
        h, w = frame.shape[:2]
        part = screen[y:y + h, x:x + w]
        if part.shape[:2] != (h, w):
            return False
        opaque = frame[:, :, 3] > 0
        close = (np.abs(part - frame[:, :, :3]).max(axis=2) <= 12) & opaque
        if close.sum() >= share * opaque.sum():
            return True
    return False


# A few pixels near the top of the picture, away from its caption.
WORD_PROBES = [(PICTURE[0] + dx, PICTURE[1] + dy) for dx, dy in ((10, 10), (60, 20), (110, 30))]


def word_of(colours):
    """The word whose picture shows these colours at WORD_PROBES, if any."""
    samples = set(colours)
    if len(samples) == 1:
        colour = samples.pop()
        for i, word in enumerate(LESSON_1):
            if word_colour(i) == colour:
                return word
    return None


def asked_word(shot):
    return word_of(shot.getpixel(p) for p in WORD_PROBES)


def caret_in(field):
    """The answer field (an RGB array) is open when its caret (a black column) blinks in it."""
    black = (np.asarray(field, dtype=np.int32).sum(axis=2) == 0).sum(axis=0)
    return black.max() >= 12


def caret_shown(shot):
    return caret_in(shot.crop(ANSWER_FIELD))


def program_env(root):
    """What the program runs with on the session's display: silent, on the X server (whatever
    the test runner chose for the unit tests), with a runtime folder of its own."""
    runtime = os.path.join(root, "runtime")
    os.makedirs(runtime, mode=0o700)
    return {"XDG_RUNTIME_DIR": runtime, "ALSOFT_DRIVERS": "null", "QT_QPA_PLATFORM": "xcb",
            "LC_ALL": "C.UTF-8"}


def box_of(frames, x, y):
    h, w = frames[0].shape[:2]
    return (x, y, x + w, y + h)


class Run:
    def __init__(self, bin_dir, shots_dir, root, full_screen=None):
        self.bin_dir = bin_dir
        self.shots_dir = shots_dir
        self.root = root
        self.app, self.data = make_application_folder(bin_dir, root, full_screen is not None)
        res = os.path.join(self.app, "resource")
        self.large = screentext.CharacterSet(os.path.join(res, "General", "Arial 24.gif"))
        self.sign_in_panel = picture_frames(os.path.join(res, "Sign In", "Sign In.gif"))
        self.lesson_button = picture_frames(os.path.join(res, "Main", "Lesson 1.gif"))
        self.stop_button = picture_frames(os.path.join(res, "Interface", "Stop Button.gif"))
        self.session = XSession(root, *(full_screen or (1024, 768)))
        self.env = program_env(root)
        self.window = None
        self.program = None
        # Full screen: where the stage shows, and the colours the reading snaps to.
        self.layout = Layout(*full_screen) if full_screen else None
        self.palette = (self.large.ink_colours | {word_colour(i) for i in range(len(LESSON_1))}
                        | {(0, 0, 0), (255, 255, 255)})
        if self.layout:
            # Reading back a scaled screen is costly: the panel's top left, with its heading and
            # corner, stands for all of it.
            self.sign_in_panel = [f[:100, :200] for f in self.sign_in_panel]
        self.sign_in_box = box_of(self.sign_in_panel, 193, 130)
        self.lesson_box = box_of(self.lesson_button, 432, 568)

    def close(self):
        """Ends everything the run started; safe twice."""
        self.session.close()

    # ---- Helpers

    def shot(self, boxes=()):
        """The stage as the screen shows it now. Full screen, only the pixels of `boxes` are
        read back off the scaled screen."""
        if not self.layout:
            return self.session.screenshot(self.window)
        return self.layout.stage_view(self.session.screenshot(None), boxes, self.palette)

    def click_stage(self, x, y):
        if not self.layout:
            self.session.click(self.window, x, y)
            return
        sx, sy = self.layout.to_screen(x, y)
        self.session.xdotool("mousemove", sx, sy, "click", 1)

    def box_on_top_with_the_keyboard(self, box):
        """Full screen, a box must come up in front and take the keyboard by itself."""
        if self.layout:
            wait_until("the box to take the keyboard", lambda: self.session.active_window() ==
                       box, 10)
            order = self.session.stacking()
            assert order.index(int(box)) > order.index(int(self.window)), \
                "the box is behind the full-screen window: %s" % order
        else:
            self.session.activate(box)

    def keep(self, name):
        if self.shots_dir:
            os.makedirs(self.shots_dir, exist_ok=True)
            self.session.screenshot(None).save(os.path.join(self.shots_dir, name + ".png"))

    def wait_screen(self, what, condition, seconds=20, boxes=()):
        # Reading a scaled screen back takes a while; a blinking caret, say, is seen less often.
        if self.layout:
            seconds *= 2
        return wait_until(what, lambda: condition(self.shot(boxes)), seconds)

    def start_program(self, name):
        return self.session.start([os.path.join(self.app, "vocky-tappit")], self.env, name)

    # ---- Steps

    def start(self):
        self.program = self.start_program("program")
        self.window = self.session.find_window(TITLE, 30)
        self.session.activate(self.window)
        geometry = self.session.geometry(self.window)
        if self.layout:
            wait_until("the window to fill the screen",
                       lambda: self.session.geometry(self.window) == (0, 0) + self.layout.screen,
                       10)
        else:
            assert geometry[2:] == (800, 600), "the stage window is %dx%d" % geometry[2:]
        # Skip the introduction; the sign-in panel follows on the darkened map.
        self.session.key("space")
        self.wait_screen("the sign-in panel",
                         lambda s: shows(s, self.sign_in_panel, 193, 130, share=0.8),
                         boxes=[self.sign_in_box])
        self.keep("01-sign-in")

    def check_desktop_identity(self):
        wm_class = self.session.property(self.window, "WM_CLASS")
        with open(os.path.join(SOURCE_DIR, "packaging",
                               "org.vockytappit.Assessment.desktop")) as f:
            wm_class_entry = [line.split("=", 1)[1].strip() for line in f
                              if line.startswith("StartupWMClass=")][0]
        assert '"%s"' % wm_class_entry in wm_class, wm_class
        icons = self.session.property(self.window, "_NET_WM_ICON")
        for size in (16, 32, 48):
            assert "Icon (%d x %d)" % (size, size) in icons, "no %d px window icon" % size

    def second_start_raises_the_first(self):
        self.session.xdotool("windowminimize", "--sync", self.window)
        second = self.start_program("second")
        try:
            code = second.wait(timeout=20)
        except Exception:
            raise AssertionError("a second start did not leave")
        assert code == 0, "a second start ended with %d" % code
        wait_until("the first window to come back", lambda: "Normal" in self.session.property(
            self.window, "WM_STATE"), 10)
        self.session.activate(self.window)

    def sign_in_child(self):
        self.session.type(CHILD)
        self.session.key("Return")
        player_file = os.path.join(self.data, CHILD + ".vtp")
        wait_until("the new player's file", lambda: os.path.isfile(player_file), 10)
        self.wait_screen("the map", lambda s: shows(s, self.lesson_button, 432, 568),
                         boxes=[self.lesson_box])
        with open(player_file, "rb") as f:
            assert f.read() == expected_player_file([]), "a new player's file"
        self.keep("02-map")

    def take_the_test(self):
        self.click_stage(432 + 21, 568 + 14)
        self.started = time.time()
        asked = []
        picture = [(PICTURE[0], PICTURE[1], PICTURE[0] + PICTURE[2], PICTURE[1] + PICTURE[3])]
        for n in range(len(LESSON_1)):
            word = self.wait_screen("word %d of the test" % (n + 1), asked_word, 30,
                                    boxes=picture)
            assert word not in asked, "%s was asked twice" % word
            asked.append(word)
            # Typing opens when the word has been said.
            self.wait_screen("the answer field to open for %s" % word, caret_shown, 20,
                             boxes=[ANSWER_FIELD])
            if n == 0:
                self.keep("03-word")
            answer = ANSWERS[word]
            self.session.type(answer)
            self.wait_screen("the answer %r to show" % answer,
                             lambda s: self.large.read(s, ANSWER_FIELD) == answer, 10,
                             boxes=[ANSWER_FIELD])
            if n == 3:
                self.keep("04-typing")
            self.session.key("Return")
            self.wait_screen("the picture of %s to clear" % word,
                             lambda s: asked_word(s) != word, 10, boxes=picture)
        self.wait_screen('"Test Complete"',
                         lambda s: self.large.read(s, COMPLETE_TEXT) == "Test Complete", 20,
                         boxes=[COMPLETE_TEXT])
        self.ended = time.time()
        score = self.large.read(self.shot([SCORE_TEXT]), SCORE_TEXT)
        percent = int(CORRECT * 100.0 / len(LESSON_1) + 0.5)
        assert score == "%d%% correct." % percent, "the screen says %r" % score
        self.keep("05-result")

    def stop_and_check_player_file(self):
        self.click_stage(177 + 31, 2 + 31)
        self.wait_screen("the sign-in panel after Stop",
                         lambda s: shows(s, self.sign_in_panel, 193, 130, share=0.8),
                         boxes=[self.sign_in_box])
        with open(os.path.join(self.data, CHILD + ".vtp"), "rb") as f:
            stored = f.read()
        assert len(stored) == 48 + 24, "the player file holds %d bytes" % len(stored)
        finished_at, elapsed_ms = struct.unpack_from("<I12xi", stored, 52)
        # The end of the test lies within what this test saw of it ...
        first = datetime.datetime.fromtimestamp(math.floor(self.started))
        last = datetime.datetime.fromtimestamp(math.ceil(self.ended))
        assert first <= unpack_time(finished_at) <= last, unpack_time(finished_at)
        # ... and so does its length, which holds at least every pause between the words.
        assert (len(LESSON_1) + 1) * PAUSE_MS - 50 <= elapsed_ms <= \
            (self.ended - self.started) * 1000 + 1000, elapsed_ms
        assert stored == expected_player_file([(finished_at, elapsed_ms)]), stored
        self.result = (finished_at, elapsed_ms)

    def teacher_exports_the_report(self):
        self.session.type("Teacher")
        self.session.key("Return")
        dialog = self.session.find_window("Player Options")
        self.box_on_top_with_the_keyboard(dialog)
        self.session.click(dialog, *FIRST_LIST_ROW)
        self.keep("06-options")
        self.session.click(dialog, *EXPORT_BUTTON)
        save = wait_until("the save dialog", lambda: (lambda w: w if w not in ("", dialog,
                                                                             self.window)
                                                      else None)(self.session.active_window()),
                          15)
        report = os.path.join(self.root, "out", "VT Report.txt")
        os.makedirs(os.path.dirname(report))
        self.session.key("ctrl+a")
        self.session.type(report)
        self.keep("07-save-dialog")
        self.session.key("Return")
        wait_until("the save dialog to close", lambda: self.session.window_gone(save), 15)
        wait_until("the report", lambda: os.path.isfile(report) and os.path.getsize(report), 15)
        self.session.activate(dialog)
        self.session.click(dialog, *DONE_BUTTON)
        wait_until("the options to close", lambda: self.session.window_gone(dialog), 15)
        with open(report, "rb") as f:
            written = f.read()
        assert written == expected_report(*self.result), written

    def f11_leaves_and_enters_full_screen(self):
        self.session.activate(self.window)
        self.session.key("F11")
        wait_until("a window of the stage's size",
                   lambda: self.session.geometry(self.window)[2:] == (800, 600), 10)
        self.session.activate(self.window)
        self.session.key("F11")
        wait_until("full screen again", lambda: self.session.geometry(self.window) ==
                   (0, 0) + self.layout.screen, 10)

    def close_from_the_window_manager(self):
        self.session.activate(self.window)
        self.keep("08-teacher-map")
        if self.layout:
            # No title bar: the window manager's key closes.
            self.session.key("alt+F4")
        else:
            x, y, w, _ = self.session.geometry(self.window)
            # The close button at the right end of the window manager's title bar.
            self.session.xdotool("mousemove", x + w - 13, y - 10, "click", 1)
        question = self.session.find_window("Question", 15)
        self.keep("09-quit-question")
        self.box_on_top_with_the_keyboard(question)
        self.session.key("Return")
        try:
            code = self.program.wait(timeout=20)
        except Exception:
            raise AssertionError("the program did not end after the quit question")
        assert code == 0, "the program ended with %d" % code

    def run(self):
        self.start()
        self.check_desktop_identity()
        self.second_start_raises_the_first()
        self.sign_in_child()
        self.take_the_test()
        self.stop_and_check_player_file()
        self.teacher_exports_the_report()
        if self.layout:
            self.f11_leaves_and_enters_full_screen()
        self.close_from_the_window_manager()


SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Skipped(Exception):
    """The machine lacks something the test needs; it is skipped with this reason."""


SKIPPED = 77  # the exit status of a skipped test, as ctest is told


def run_end_to_end(name, make_run):
    """Runs `make_run(root).run()` in a fresh folder, ends everything the run started (its
    `close`), prints how long it took and keeps the folder for a look after a failure. The exit
    status: 0 passed, 1 failed, SKIPPED."""
    root = tempfile.mkdtemp(prefix="vt-%s-" % name)
    started = time.monotonic()
    run = None
    passed = False
    try:
        run = make_run(root)
        run.run()
        passed = True
    except Skipped as why:
        print("skipped: %s" % why)
        shutil.rmtree(root, ignore_errors=True)
        return SKIPPED
    except Exception:
        traceback.print_exc()
        if run:
            try:
                run.session.screenshot(None).save(os.path.join(root, "failure.png"))
            except Exception:
                pass
    finally:
        if run:
            run.close()
    print("%s: %.1f s" % (name, time.monotonic() - started))
    if passed:
        shutil.rmtree(root, ignore_errors=True)
        return 0
    print("kept for a look: %s" % root)
    return 1


def arguments(full_screen=None):
    """BIN_DIR [SHOTS_DIR] [--full-screen WIDTHxHEIGHT] as (bin_dir, shots_dir, full_screen)."""
    args = sys.argv[1:]
    if "--full-screen" in args:
        at = args.index("--full-screen")
        full_screen = tuple(int(n) for n in args[at + 1].split("x"))
        del args[at:at + 2]
    bin_dir = os.path.abspath(args[0])
    shots_dir = os.path.abspath(args[1]) if len(args) > 1 else None
    return bin_dir, shots_dir, full_screen


def main():
    bin_dir, shots_dir, full_screen = arguments()
    return run_end_to_end("e2e-full" if full_screen else "e2e",
                          lambda root: Run(bin_dir, shots_dir, root, full_screen))


if __name__ == "__main__":
    sys.exit(main())
