#!/usr/bin/python3
"""The teacher's progress window on the real program, full screen, with a class whose names have
accents.

    progress_test.py BIN_DIR [SHOTS_DIR] [--full-screen WIDTHxHEIGHT]

A data folder holds six children written as files (four names with accents, one child with 28
words to practise). The program starts full screen (1920 x 1080 unless told); the teacher signs
in, selects every child and presses Progress...; the window must come up in the middle of the
screen, sized for it, in front of the stage. A click on the dimmed stage beside it must not
hide it: there is no task bar in full screen to bring it back. The PDF is then saved through
the window's own button and the save dialog, and read back with pdftotext: every name as it
was typed, in the player list's order, and all 28 words of the child who missed them.

Screenshots of the main steps, and the PDF's pages as pictures, are kept in SHOTS_DIR when
given. Exit status 0: passed.
"""

import datetime
import os
import struct
import subprocess
import sys
import time

from e2e_test import Run, arguments, fourcc, pack_time, run_end_to_end
from xsession import wait_until

# Stored Latin-1, as the program keeps names; listed as the sign-in list sorts them.
CLASS = ["Ann Fox", "Chlo\u00e9 Martin", "\u00c9mile Dubois", "J\u00fcrgen Wei\u00df",
         "Zo\u00eb Lark", "Zo\u00e9 Park"]
MANY_WORDS = "Ann Fox"
MISSED = ["word%02d" % i for i in range(1, 29)]

FIRST_LIST_ROW = (60, 22)
PROGRESS_BUTTON = (293, 182)


def file_name(name):
    """The player file's name: UTF-8, capitals with accents as their small letter."""
    return "".join(c.lower() if ord(c) >= 0xC0 and c.isupper() else c for c in name) + ".vtp"


def escaped(text):
    """A word as the answers file holds it: Latin-1 letters beyond ASCII as \\xHH."""
    return "".join(c if ord(c) < 0x7F else "\\x%02X" % ord(c) for c in text)


def write_class(data):
    start = datetime.datetime(2026, 9, 7, 10, 0, 0)
    for n, name in enumerate(CLASS):
        results = []
        # A pre-test, lesson tests on lists 1, 2, 3 and 5, and for some a post-test.
        lists = [-1, 0, 1, 2, 4] + ([-2] if n % 2 else [])
        for k, lst in enumerate(lists):
            at = pack_time(start + datetime.timedelta(days=14 * k + n))
            correct = 8 + (k * 3 + n) % 12
            results.append((at, lst, correct, 20))
        body = name.encode("latin-1").ljust(32, b"\0") + struct.pack("<ii", 0, 0)
        body += fourcc("PATN") + struct.pack("<i", len(results))
        for at, lst, correct, attempted in results:
            body += fourcc("TEST") + struct.pack("<Iiiii", at, lst, correct, attempted, 60000)
        with open(os.path.join(data, file_name(name)), "wb") as f:
            f.write(body)
        lines = ["VT Answers 1"]
        at = results[-1][0]
        words = MISSED if name == MANY_WORDS else ["cr\u00e8me", "whale"]
        for i, word in enumerate(words):
            for _ in range(1 + i % 3):
                lines.append("%d\t4\t0\t%s\t%s" % (at, escaped(word),
                                                    escaped(word.replace("or", "er", 1))))
        with open(os.path.join(data, file_name(name)[:-4] + ".answers"), "wb") as f:
            f.write(("\n".join(lines) + "\n").encode("ascii"))


class ProgressRun(Run):
    def run(self):
        write_class(self.data)
        self.start()
        session = self.session
        session.type("Teacher")
        session.key("Return")
        options = session.find_window("Player Options")
        self.box_on_top_with_the_keyboard(options)
        session.click(options, *FIRST_LIST_ROW)
        session.key("ctrl+a")
        session.click(options, *PROGRESS_BUTTON)
        progress = session.find_window("Progress")
        screen = self.layout.screen if self.layout else (1024, 768)

        # In the middle of the screen (its frame's title bar above it), most of the screen.
        x, y, w, h = session.geometry(progress)
        assert w >= screen[0] * 3 // 4 - 2 and h >= screen[1] * 3 // 4, (w, h)
        assert abs(x + w / 2 - screen[0] / 2) <= 2, (x, w)
        assert abs(y + h / 2 - screen[1] / 2) <= 30, (y, h)
        wait_until("the window in front", lambda: self.in_front(progress), 10)
        self.keep("10-progress-centred")

        # A click on the dimmed stage beside the window.
        session.xdotool("mousemove", max(5, x // 2), screen[1] // 2, "click", 1)
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            assert self.in_front(progress), "the progress window went behind the stage"
            time.sleep(0.2)
        self.keep("11-progress-after-a-click-on-the-stage")

        self.save_pdf(progress, w, h)
        session.activate(progress)
        session.key("Escape")
        wait_until("the progress window to close", lambda: session.window_gone(progress), 15)

    def in_front(self, window):
        order = self.session.stacking()
        return int(window) in order and order.index(int(window)) > order.index(int(self.window))

    def save_pdf(self, progress, w, h):
        # "Save as PDF..." is the left one of the two buttons at the bottom right.
        self.session.click(progress, w - 150, h - 22)
        save = wait_until("the save dialog", lambda: (lambda a: a if a not in (
            "", progress, self.window) else None)(self.session.active_window()), 15)
        pdf = os.path.join(self.root, "out", "VT Progress.pdf")
        os.makedirs(os.path.dirname(pdf), exist_ok=True)
        self.session.key("ctrl+a")
        self.session.type(pdf)
        self.session.key("Return")
        wait_until("the save dialog to close", lambda: self.session.window_gone(save), 15)
        wait_until("the PDF", lambda: os.path.isfile(pdf) and os.path.getsize(pdf), 15)
        text = subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", pdf, "-"],
                              capture_output=True, text=True, check=True).stdout
        pages = text.split("\f")
        first = pages[0]
        at = [first.find(name) for name in CLASS]
        assert -1 not in at and at == sorted(at), "names on the class page: %s" % at
        assert "cr\u00e8me: missed by 5 children" in first, first
        child_pages = "".join(pages[1:])
        for word in MISSED:
            assert word + ": wrong" in child_pages, word
        if self.shots_dir:
            subprocess.run(["pdftoppm", "-r", "90", "-png", pdf,
                            os.path.join(self.shots_dir, "12-pdf-page")], check=True)


def main():
    bin_dir, shots_dir, full_screen = arguments((1920, 1080))
    return run_end_to_end("e2e-progress",
                          lambda root: ProgressRun(bin_dir, shots_dir, root, full_screen))


if __name__ == "__main__":
    sys.exit(main())
