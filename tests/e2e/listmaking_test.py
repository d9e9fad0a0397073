#!/usr/bin/python3
"""A teacher's list made in the real Lists window, then taken by a child, end to end.

    listmaking_test.py BIN_DIR [SHOTS_DIR]

On a private X server with a window manager and a private PulseAudio server (as
classlists_test.py, whose child and teacher halves this test shares), driven only by real keys
and clicks:

  the teacher signs in, opens Player Options and presses "Lists..."; New, the list's name typed
  ("Week 12: space words"); four words none of the built-in lists has pasted from the clipboard,
  a fifth added with "Add word" and typed; "rocket" and "comet" take the first picture found by
  their own names, "galaxy" one found by a keyword typed in the picture finder ("milky way"),
  "orbit" a picture from a file (through the real file dialog, which opens in the teacher's
  documents folder, where the drawing is: its name typed, Return), and
  "nebula" none; Save makes the speech; Close, Done, and the program is closed.

  The list file is then in the data folder: it names the list, holds the five words, the four
  pictures chosen (each its own, none the neutral one; the file's is the file's colour), none
  for "nebula", and for each word speech of flite's English voice saying that word (matched
  against the flite program's own saying of it), none for a sentence.

  The program starts again: the child takes the list from the map's "Class lists" panel (the
  word asked is told by its picture on the screen, the stored one or the neutral one), and each
  word's clip from the list file is heard once on the sink, after its picture shows and before
  the answer field opens; the kept-tests file and the teacher's progress window and PDF name
  the list.

The positions of the Lists window's controls come from the window itself: the program writes
where its named controls and their rows are (VT_WIDGET_MAP, platform/teacher/WidgetMap.h).

Screenshots of the main steps are kept in SHOTS_DIR when given. Exit status 0: passed, 77
skipped (no PulseAudio server can start).
"""

import io
import os
import sys

import numpy as np
from PIL import Image

import classlists_test
import e2e_test
import sounddetect
from classlists_test import LIST_NAME, NO_PICTURE, WORDS, ListRun
from e2e_test import PICTURE
from sound_test import run_with_sound
from soundserver import RATE
from xsession import wait_until

PASTED = WORDS[:4]
TYPED = WORDS[4]
BY_OWN_NAME = ["rocket", "comet"]
BY_KEYWORD = ("galaxy", "milky way")
FROM_FILE = "orbit"
FILE_COLOUR = (20, 190, 230)
PICTURE_FILE = "orbit drawing.png"
# Speech is compared at flite's own rate; the same voice saying the same word matches above
# this (0.93 to 0.99 seen), another word's saying below 0.6.
SPEECH_RATE = 16000
SAME_SPEECH = 0.85
# Player Options, client coordinates.
LISTS_BUTTON = (258, 204)
# How far a picture on the screen may be from the one it is, on average over its pixels (the
# stage shows a word's picture as it is: 0 when whole), and two different pictures apart.
PICTURE_TOLERANCE = 8


def rgb_of(png):
    """A stored picture as the screen shows it: RGB over white where it is see-through."""
    with Image.open(io.BytesIO(png)) as im:
        picture = im.convert("RGBA")
    flat = Image.new("RGBA", picture.size, (255, 255, 255, 255))
    flat.alpha_composite(picture)
    return np.asarray(flat.convert("RGB"), dtype=np.int16)


class MakingRun(ListRun):
    def __init__(self, bin_dir, shots_dir, root, server):
        super().__init__(bin_dir, shots_dir, root, server)
        self.pictures = {}  # each word's picture as the child's screen shows it

    # ---- The Lists window, through the map of its controls

    def control(self, name, test=lambda text: True, seconds=30):
        """The control (or row) `name` once it shows and its text passes `test`."""
        def shown():
            found = self.controls("lists").get(name)
            return found if found and test(found[4]) else None
        return wait_until("%s in the Lists window" % name, shown, seconds)

    def press(self, name, dx=None):
        """A click on the control, in its middle or `dx` from its left."""
        x, y, w, h, _ = self.control(name)
        self.session.xdotool("mousemove", x + (w // 2 if dx is None else dx), y + h // 2,
                             "click", 1)

    def row_of(self, word):
        return next(name for name, c in self.controls("lists").items()
                    if name.startswith("words/") and c[4].split(" | ")[1] == word)

    def choose_word(self, word):
        # On its picture cell, which is never edited.
        self.press(self.row_of(word), dx=20)

    def use_first_picture(self, called):
        """Waits for the first picture found to be `called`, then uses it for the word."""
        self.control("pictures/0", lambda text: text == called)
        self.press("usePicture")

    # ---- Steps

    def teacher_makes_the_list(self):
        self.start()
        self.session.type("Teacher")
        self.session.key("Return")
        options = self.session.find_window("Player Options")
        self.session.activate(options)
        self.session.click(options, *LISTS_BUTTON)
        window = self.session.find_window("Lists", 30)
        self.session.activate(window)
        # New puts the keyboard in the name field.
        self.press("newList")
        self.session.type(LIST_NAME)
        self.control("name", lambda text: text == LIST_NAME)

        # Four words from the clipboard, the fifth typed into a row of its own.
        pasted = os.path.join(self.root, "words.txt")
        with open(pasted, "w") as f:
            f.write("\n".join(PASTED) + "\n")
        self.session.start(["xclip", "-quiet", "-selection", "clipboard", pasted], name="xclip")
        wait_until("the words on the clipboard", lambda: self.session.run(
            ["xclip", "-o", "-selection", "clipboard"], check=False).split() == PASTED, 15)
        self.press("paste")
        self.control("words/%d" % (len(PASTED) - 1))
        self.press("addWord")
        self.control("words/%d" % len(PASTED))
        self.session.type(TYPED)
        self.session.key("Return")
        self.control("words/%d" % len(PASTED), lambda text: text.split(" | ")[1] == TYPED)
        shown = self.controls("lists")
        rows = [shown["words/%d" % i][4].split(" | ")[1] for i in range(len(WORDS))]
        assert rows == WORDS, "the window lists %s" % rows

        for word in BY_OWN_NAME:
            self.choose_word(word)
            self.use_first_picture(word)
        word, keyword = BY_KEYWORD
        self.choose_word(word)
        self.press("findPicture")
        self.session.type(keyword)
        self.session.key("Return")
        self.use_first_picture(keyword)
        self.keep("02-pictures-found-named")

        # The teacher's drawing is in their documents folder, where the dialog opens: its name
        # alone is typed.
        self.choose_word(FROM_FILE)
        documents = os.path.join(self.session.home, "Documents")
        os.makedirs(documents)
        Image.new("RGB", (200, 150), FILE_COLOUR).save(os.path.join(documents, PICTURE_FILE))
        self.press("pictureFile")
        dialog = self.session.find_window("Picture for the word", 30)
        self.session.activate(dialog)
        self.keep("03-picture-file-dialog")
        self.session.key("ctrl+a")
        self.session.type(PICTURE_FILE)
        self.session.key("Return")
        wait_until("the file dialog to close", lambda: self.session.window_gone(dialog), 20)
        self.session.activate(window)
        # The last word's row chosen (it finds no pictures), so that no picture found for
        # another word shows beside those chosen.
        self.choose_word(TYPED)
        wait_until("the pictures found to clear",
                   lambda: "pictures/0" not in self.controls("lists"), 20)
        self.keep("04-lists-window-pictures-chosen")

        self.press("save")
        saved = 'The list "%s" was saved.' % LIST_NAME
        self.control("messages", lambda text: saved in text, 120)
        self.control("words/%d" % (len(WORDS) - 1), lambda text: text.endswith(" | ready"))
        self.keep("05-lists-window-saved")
        self.press("close")
        wait_until("the Lists window to close", lambda: self.session.window_gone(window), 20)
        self.session.activate(options)
        self.session.click(options, *e2e_test.DONE_BUTTON)
        wait_until("the options to close", lambda: self.session.window_gone(options), 15)
        self.close_from_the_window_manager()

    def check_list_file(self):
        files = [f for f in os.listdir(self.data) if f.endswith(".vtlist")]
        assert len(files) == 1, "the data folder holds %s" % files
        with open(os.path.join(self.data, files[0]), "rb") as f:
            name, language, words = classlists_test.read_list_file(f.read())
        assert (name, language) == (LIST_NAME, "en"), (name, language)
        assert [w[0] for w in words] == WORDS, [w[0] for w in words]
        listen = os.path.join(self.app, "resource", "Teacher Lists", "Listen.gif")
        with Image.open(listen) as im:
            self.pictures[NO_PICTURE] = np.asarray(im.convert("RGB"), dtype=np.int16)
        spoken = {}
        for word, sentence, png, sound, sentence_sound in words:
            assert sentence == "" and sentence_sound == b"", "%s has a sentence" % word
            if word == NO_PICTURE:
                assert png == b"", "%s has a picture" % word
            else:
                picture = rgb_of(png)
                assert picture.shape == (PICTURE[3], PICTURE[2], 3), picture.shape
                self.pictures[word] = picture
            path = os.path.join(self.root, word + ".wav")
            with open(path, "wb") as f:
                f.write(sound)
            self.clips[word] = sounddetect.load_clip(path, RATE)
            spoken[word] = sounddetect.load_clip(path, SPEECH_RATE)
        # Every picture is the word's own: none is another's, nor the neutral one.
        for word, picture in self.pictures.items():
            for other, theirs in self.pictures.items():
                if other != word:
                    assert np.abs(picture - theirs).mean() > 2 * PICTURE_TOLERANCE, \
                        "%s and %s have one picture" % (word, other)
        self.check_speech(spoken)
        middle = self.pictures[FROM_FILE][PICTURE[3] // 2, PICTURE[2] // 2]
        assert np.abs(middle - FILE_COLOUR).max() <= 8, \
            "%s's picture is not the file's: %s" % (FROM_FILE, middle)

    def check_speech(self, spoken):
        """Each word's clip is flite's English voice saying that word: the voice of the media
        set, run on its own here, says "say <word> again" and the clip, cut from its silences,
        matches the word's stretch of it and nothing of the other words' sayings."""
        sayings = {}
        for word in spoken:
            path = os.path.join(self.root, "flite %s.wav" % word)
            self.session.run(["flite", "-voice", "rms", "-t", "say %s again" % word, "-o", path],
                             timeout=60)
            sayings[word] = sounddetect.load_clip(path, SPEECH_RATE)
        for word, clip in spoken.items():
            loud = np.flatnonzero(np.abs(clip) > 0.01)
            assert len(loud), "%s's speech is silent" % word
            core = clip[loud[0]:loud[-1] + 1]
            seconds = len(core) / SPEECH_RATE
            assert 0.2 < seconds < 1.5, "%s is said for %.2f s" % (word, seconds)
            match = {other: float(sounddetect.correlation(saying, core).max())
                     for other, saying in sayings.items()}
            others = max(score for other, score in match.items() if other != word)
            assert match[word] >= SAME_SPEECH and others < match[word] - 0.2, \
                "%s's speech matches flite's sayings so: %s" % (word, match)

    # ---- The child's screen: the word asked is the one whose picture shows

    def asked_word(self, previous):
        ox, oy = self.origin
        x, y, w, h = PICTURE
        shown = self.x.region(ox + x, oy + y, w, h).astype(np.int16)
        off = {word: np.abs(shown - picture).mean() for word, picture in self.pictures.items()}
        best = min(off, key=off.get)
        return best if off[best] <= PICTURE_TOLERANCE else None

    def run(self):
        self.teacher_makes_the_list()
        self.check_list_file()
        self.child_takes_the_list()
        self.check_heard()
        self.check_files()
        self.teacher_sees_the_list()


def main():
    bin_dir, shots_dir, _ = e2e_test.arguments()
    return run_with_sound("listmaking", lambda root, server: MakingRun(bin_dir, shots_dir, root,
                                                                       server))


if __name__ == "__main__":
    sys.exit(main())
