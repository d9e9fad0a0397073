#!/usr/bin/python3
"""Takes the guide's screenshots from the real program with its own media.

    docs/screenshots.py BIN_DIR

Runs a copy of BIN_DIR on a private X server with a window manager, with a data folder holding
a few children, and walks through what the guide shows: the sign-in panel, the map, a word of
lesson 1 being answered, the result, and the player options. The pictures are written beside
this file, scaled down and reduced to a palette so that they stay small.
"""

import os
import shutil
import struct
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))

import e2e_test  # noqa: E402  (the end-to-end test's fixtures and screen readers)
from xsession import XSession, wait_until  # noqa: E402

CHILDREN = ["Amira Haddad", "Ben Okafor", "Chloe Martin", "Dylan Price", "Eva Nowak"]
CHILD = "Zoe Lark"
WRONG = {"cute": "cut", "pine": "pin"}  # the other eight are typed right


def save(session, window, name, width=560):
    """The window with its title bar, scaled to `width` pixels."""
    x, y, w, h = session.geometry(window)
    screen = session.screenshot(None)
    title = 22
    shot = screen.crop((x - 4, y - title, x + w + 4, y + h + 4))
    shot = shot.resize((width, round(shot.height * width / shot.width)), Image.LANCZOS)
    shot.quantize(colors=256, method=Image.Quantize.MEDIANCUT).save(
        os.path.join(HERE, name + ".png"), optimize=True)


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    root = tempfile.mkdtemp(prefix="vt-shots-")
    session = None
    try:
        app = os.path.join(root, "app")
        data = os.path.join(root, "data")
        os.makedirs(data)
        shutil.copytree(bin_dir, app)
        with open(os.path.join(app, "Vocky Tappit.ini"), "w") as f:
            f.write("[general]\nVTDataPathWin=%s\n" % data)
        for name in CHILDREN:
            with open(os.path.join(data, name + ".vtp"), "wb") as f:
                f.write(name.encode().ljust(32, b"\0") + struct.pack("<ii", 0, 0) +
                        e2e_test.fourcc("PATN") + struct.pack("<i", 0))
        res = os.path.join(app, "resource")
        pictures = {w: e2e_test.picture_frames(os.path.join(res, "Word List", w + ".gif"))
                    for w in e2e_test.LESSON_1}
        sign_in = e2e_test.picture_frames(os.path.join(res, "Sign In", "Sign In.gif"))
        lesson = e2e_test.picture_frames(os.path.join(res, "Main", "Lesson 1.gif"))
        large = e2e_test.screentext.CharacterSet(os.path.join(res, "General", "Arial 24.gif"))

        session = XSession(root)
        env = e2e_test.program_env(root)
        session.start([os.path.join(app, "vocky-tappit")], env)
        window = session.find_window(e2e_test.TITLE, 30)
        session.activate(window)

        def until(what, condition, seconds=20):
            return wait_until(what, lambda: condition(session.screenshot(window)), seconds)

        session.key("space")
        until("the sign-in panel", lambda s: e2e_test.shows(s, sign_in, 193, 130, share=0.8))
        session.type("Z")
        save(session, window, "sign-in")
        session.key("BackSpace")
        session.type(CHILD)
        session.key("Return")
        until("the map", lambda s: e2e_test.shows(s, lesson, 432, 568))
        session.xdotool("mousemove", "--window", window, 453, 582)
        save(session, window, "map")
        session.click(window, 453, 582)

        x, y = e2e_test.PICTURE[:2]
        for n in range(len(e2e_test.LESSON_1)):
            word = until("a word", lambda s: next(
                (w for w, frames in pictures.items() if e2e_test.shows(s, frames, x, y)), None))
            until("the answer field", e2e_test.caret_shown)
            answer = WRONG.get(word, word)
            session.type(answer)
            until("the answer", lambda s: large.read(s, e2e_test.ANSWER_FIELD) == answer, 10)
            if n == 2:
                save(session, window, "test-word", width=400)
            session.key("Return")
            until("the next word", lambda s: not e2e_test.shows(s, pictures[word], x, y), 10)
        until("the result",
              lambda s: large.read(s, e2e_test.COMPLETE_TEXT) == "Test Complete", 20)
        save(session, window, "test-result", width=400)
        session.click(window, 177 + 31, 2 + 31)
        until("the sign-in panel", lambda s: e2e_test.shows(s, sign_in, 193, 130, share=0.8))

        session.type("Teacher")
        session.key("Return")
        dialog = session.find_window("Player Options")
        session.activate(dialog)
        session.click(dialog, *e2e_test.FIRST_LIST_ROW)
        session.xdotool("keydown", "ctrl")
        session.click(dialog, e2e_test.FIRST_LIST_ROW[0], e2e_test.FIRST_LIST_ROW[1] + 2 * 16)
        session.xdotool("keyup", "ctrl")
        save(session, window, "options")
    finally:
        if session:
            session.close()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
