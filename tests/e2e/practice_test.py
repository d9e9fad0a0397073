#!/usr/bin/python3
"""After a test, end to end on the real program: the missed words, a retest and practice.

    practice_test.py BIN_DIR [SHOTS_DIR]

Runs the program as e2e_test.py does (its own folder, settings, data folder and plain-colour
test pictures, a private X server with a window manager, real input only):

  a new child takes lesson 1 and misses three words; the result panel says what Next and Stop
  do; Next shows each missed word with what was typed and its right spelling; Next after the
  last starts a retest of those three words, all typed right, which ends with the celebration;
  Stop signs out. Signed in again, the map offers Practise: the round shows, covers, takes and
  checks each word (one typed wrong on purpose) until each has been typed right twice and the
  round is over; Stop goes back to the map, where Practise has gone.

Then the files: the player file still holds only the lesson's result, the answers file only the
lesson's answers, and the kept-tests file the retest and the practice round, each of its kind.

Screenshots of each screen are kept in SHOTS_DIR when given. Exit status 0: passed.
"""

import os
import struct
import sys
import time

import screentext
from xsession import wait_until
from e2e_test import (ANSWERS, CHILD, LESSON_1, PICTURE, Run, asked_word, caret_in,
                      run_end_to_end, shows)

MISSED = [w for w in LESSON_1 if ANSWERS[w].lower() != w]
NEXT = (678 + 31, 34 + 31)
STOP = (177 + 31, 2 + 31)
PRACTISE = (90 + 62, 564 + 16)

# The end of a test: the hint's two lines inside the result panel (218, 124, 360 x 168).
PANEL = (218, 124, 578, 292)
TYPED_CARD = (310, 342, 630, 392)
RIGHT_CARD = (310, 428, 630, 478)
REVIEW_PICTURE = (170, 330)
COMPLETE_TEXT = (218, 160, 578, 196)
SCORE_TEXT = (218, 212, 578, 248)

# The options dialog, client coordinates.
FIRST_LIST_ROW = (60, 22)
ANSWERS_BUTTON = (293, 150)
PROGRESS_BUTTON = (293, 182)
DONE_BUTTON = (293, 238)

# Practice.
WORD_CARD = (220, 290, 580, 346)
PRACTICE_TYPED = (220, 352, 580, 408)
PRACTICE_FIELD = (310, 354, 490, 406)
INSTRUCTION = (100, 420, 700, 458)
DONE_TEXT = (218, 150, 578, 200)


class PracticeRun(Run):
    def __init__(self, bin_dir, shots_dir, root):
        super().__init__(bin_dir, shots_dir, root)
        res = os.path.join(self.app, "resource")
        self.small = screentext.CharacterSet(os.path.join(res, "General", "Arial 18.gif"))

    def read(self, box, small=False):
        return (self.small if small else self.large).read(self.shot([box]), box)

    def wait_text(self, what, box, text, small=False, seconds=20):
        self.wait_screen(what, lambda s: (self.small if small else self.large).read(s, box) ==
                         text, seconds, boxes=[box])

    def press(self, button):
        self.click_stage(*button)

    def hint_lines(self):
        """The two lines of the hint under the percentage, read inside the panel."""
        h = self.small.height
        bottom = PANEL[3] - 6
        # Each box starts a little below the line above, clear of its descenders.
        return [self.read((PANEL[0] + 2, bottom - 2 * h + 4, PANEL[2] - 2, bottom - h), True),
                self.read((PANEL[0] + 2, bottom - h + 4, PANEL[2] - 2, bottom + 2), True)]

    def the_result_says_what_is_next(self):
        lines = self.hint_lines()
        assert lines == ["Press Next to see the words to learn.", "Press Stop to finish."], lines
        self.keep("10-result-with-hint")

    def each_missed_word_with_its_right_spelling(self):
        seen = []
        for n in range(len(MISSED)):
            self.press(NEXT)
            self.wait_screen("missed word %d" % (n + 1),
                             lambda s: self.large.read(s, RIGHT_CARD) in MISSED and
                             self.large.read(s, RIGHT_CARD) not in seen, 20,
                             boxes=[RIGHT_CARD])
            word = self.read(RIGHT_CARD)
            seen.append(word)
            typed = self.read(TYPED_CARD)
            assert typed == ANSWERS[word], "%s: the card says %r was typed" % (word, typed)
            self.keep("11-missed-word-%d" % (n + 1))
        assert sorted(seen) == sorted(MISSED), seen
        assert self.hint_lines()[0] == "Press Next to try these words again."

    def the_retest(self):
        self.press(NEXT)
        asked = []
        picture = [(PICTURE[0], PICTURE[1], PICTURE[0] + PICTURE[2], PICTURE[1] + PICTURE[3])]
        field = (312, 300, 492, 336)
        for n in range(len(MISSED)):
            word = self.wait_screen("retest word %d" % (n + 1),
                                    lambda s: (lambda w: w if w and w not in asked else None)(
                                        asked_word(s)), 30, boxes=picture)
            assert word in MISSED, "the retest asked %s" % word
            asked.append(word)
            self.wait_screen("the answer field to open", lambda s: caret_in(s.crop(field)), 20,
                             boxes=[field])
            if n == 0:
                self.keep("12-retest-word")
            self.session.type(word)
            self.session.key("Return")
        self.wait_text('"Test Complete" of the retest', COMPLETE_TEXT, "Test Complete", seconds=30)
        self.keep("13-retest-celebration")
        assert self.read(SCORE_TEXT) == "100% correct.", self.read(SCORE_TEXT)
        # The stars fly over the panel's edge for a moment, then leave the hint to be read.
        hint = ["Every word right. Well done!", "Press Stop to finish."]
        try:
            wait_until("the hint after the stars", lambda: self.hint_lines() == hint, 30)
        except Exception:
            raise AssertionError("the hint reads %r" % self.hint_lines())
        self.press(STOP)
        self.wait_screen("the sign-in panel after the retest",
                         lambda s: shows(s, self.sign_in_panel, 193, 130, share=0.8),
                         boxes=[self.sign_in_box])

    def practice(self):
        self.session.type(CHILD)
        self.session.key("Return")
        self.wait_screen("the map with Practise", lambda s: shows(s, self.practise, 90, 564),
                         boxes=[self.practise_box])
        self.keep("14-map-with-practise")
        self.press(PRACTISE)
        right = {w: 0 for w in MISSED}
        wrong_once = False
        steps = 0
        while True:
            steps += 1
            assert steps < 20, "the round does not end"
            # The check's screen shows the word too: only the look's own instruction says that
            # the next word is up.
            state = self.wait_screen(
                "a word to look at, or the end of the round",
                lambda s: "done" if self.large.read(s, DONE_TEXT) == "Well done!" else
                (self.large.read(s, WORD_CARD)
                 if self.large.read(s, WORD_CARD) in MISSED and
                 self.large.read(s, INSTRUCTION) == "Look at the word and listen." else None), 20,
                boxes=[WORD_CARD, DONE_TEXT, INSTRUCTION])
            if state == "done":
                break
            word = state
            assert right[word] < 2, "%s stays after it was typed right twice" % word
            if steps == 1:
                self.keep("15-practice-look")
            self.session.key("Return")
            self.wait_screen("the word covered, the field open",
                             lambda s: self.large.read(s, WORD_CARD) == "" and
                             caret_in(s.crop(PRACTICE_FIELD)), 20,
                             boxes=[WORD_CARD, PRACTICE_FIELD])
            if steps == 1:
                self.keep("16-practice-write")
            typed = word if wrong_once or steps != 2 else word[:-1]
            self.session.type(typed)
            self.session.key("Return")
            if typed == word:
                self.wait_text("Right!", INSTRUCTION, "Right!")
                right[word] += 1
                if steps == 1:
                    self.keep("17-practice-right")
            else:
                wrong_once = True
                self.wait_text("the difference", INSTRUCTION, "Nearly! Look at the marked letters.")
                assert self.read(WORD_CARD) == word and self.read(PRACTICE_TYPED) == typed
                self.keep("18-practice-difference")
            self.session.key("Return")
        assert all(n == 2 for n in right.values()), right
        assert wrong_once
        self.keep("19-practice-done")
        self.press(STOP)
        self.wait_screen("the map without Practise",
                         lambda s: shows(s, self.lesson_button, 432, 568) and
                         not shows(s, self.practise, 90, 564),
                         boxes=[self.lesson_box, self.practise_box])
        self.keep("20-map-after-practice")
        self.practised = right

    def files_keep_practice_and_retest_apart(self):
        with open(os.path.join(self.data, CHILD + ".vtp"), "rb") as f:
            stored = f.read()
        assert len(stored) == 48 + 24, "the player file holds %d bytes" % len(stored)
        assert struct.unpack_from("<i", stored, 44)[0] == 1, "one result"
        with open(os.path.join(self.data, CHILD + ".answers"), "rb") as f:
            answers = f.read().decode("latin-1").splitlines()
        assert answers[0] == "VT Answers 1" and len(answers) == 1 + len(LESSON_1), answers
        with open(os.path.join(self.data, CHILD + ".kept"), "rb") as f:
            kept = f.read().decode("latin-1").splitlines()
        tests = [line.split("\t") for line in kept if line.startswith("T\t")]
        kinds = [t[2] for t in tests]
        assert kinds == ["retest", "practice"], kept
        retest, practice = tests
        assert retest[5:7] == [str(len(MISSED)), str(len(MISSED))], retest
        assert practice[5:7] == [str(2 * len(MISSED)), str(2 * len(MISSED) + 1)], practice

    def the_teacher_sees_them_apart(self):
        """The answers export names the retest's and the practice's rows as such; the progress
        window shows them in columns of their own (kept as a screenshot)."""
        # The practice's Stop was pressed on this very spot a moment ago: a second press within
        # the double-click time would arrive as a double click, which the map leaves alone.
        time.sleep(1.0)
        self.press(STOP)
        self.wait_screen("the sign-in panel",
                         lambda s: shows(s, self.sign_in_panel, 193, 130, share=0.8),
                         boxes=[self.sign_in_box])
        self.session.type("Teacher")
        self.session.key("Return")
        dialog = self.session.find_window("Player Options")
        self.session.activate(dialog)
        self.session.click(dialog, *FIRST_LIST_ROW)
        self.session.click(dialog, *ANSWERS_BUTTON)
        save = wait_until("the save dialog", lambda: (lambda w: w if w not in (
            "", dialog, self.window) else None)(self.session.active_window()), 15)
        export = os.path.join(self.root, "out", "VT Answers.txt")
        os.makedirs(os.path.dirname(export))
        self.session.key("ctrl+a")
        self.session.type(export)
        self.session.key("Return")
        wait_until("the save dialog to close", lambda: self.session.window_gone(save), 15)
        wait_until("the export", lambda: os.path.isfile(export) and os.path.getsize(export), 15)
        with open(export, "rb") as f:
            rows = [r.split("\t") for r in f.read().decode("latin-1").split("\r\n") if r]
        lists = [r[2] for r in rows[1:] if len(r) == 6 and r[1] != "Most often wrong"]
        assert lists.count("#1") == len(LESSON_1), lists
        assert lists.count("Retest: Lesson 1") == len(MISSED), lists
        assert lists.count("Practice") == 2 * len(MISSED) + 1, lists
        self.session.activate(dialog)
        self.session.click(dialog, *PROGRESS_BUTTON)
        progress = self.session.find_window("Progress", 15)
        self.session.activate(progress)
        if self.shots_dir:
            x, y, w, h = self.session.geometry(progress)
            self.session.screenshot(None).crop((x, y - 22, x + w, y + h)).save(
                os.path.join(self.shots_dir, "21-progress-window.png"))
        self.session.key("Escape")
        wait_until("the progress window to close", lambda: self.session.window_gone(progress), 15)
        self.session.activate(dialog)
        self.session.click(dialog, *DONE_BUTTON)
        wait_until("the options to close", lambda: self.session.window_gone(dialog), 15)

    def run(self):
        self.start()
        self.sign_in_child()
        self.take_the_test()
        self.the_result_says_what_is_next()
        self.each_missed_word_with_its_right_spelling()
        self.the_retest()
        self.practice()
        self.files_keep_practice_and_retest_apart()
        self.the_teacher_sees_them_apart()


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    shots_dir = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None

    def make(root):
        run = PracticeRun(bin_dir, shots_dir, root)
        from e2e_test import picture_frames, box_of
        run.practise = picture_frames(os.path.join(run.app, "resource", "Main", "Practise.gif"))
        run.practise_box = box_of(run.practise, 90, 564)
        return run

    return run_end_to_end("practice", make)


if __name__ == "__main__":
    sys.exit(main())
