#!/usr/bin/python3
"""What sound costs on the still screens, and the frame pace on the way to the map, run by hand
against a real PulseAudio server (tests/e2e/soundserver.py: a private one, its only sink a null
sink that sleeps after a second without a stream, as a desktop's server does after five):

  CPU        share of one core of the program and of the sound server over still screens: the
             title (1 s), the sign-in panel with its caret (10 s), the lesson map (10 s) and the
             test's open answer field (10 s); the server alone before the program starts (5 s)
  frame gap  the longest time between two frames, from the key that signs in (Go) until the
             map's first full frame is on the screen, from the program's frame log
             (VT_FRAME_LOG) and the screen read every few milliseconds

    bench/sound_still.py [-n RUNS] [-b BUILD_DIR] [-p PROGRAM]

-p measures another build of the program (an older one, to compare) with this build's media.
Processor time is read from the threads' scheduler statistics. Timings on a shared machine are
noisy: the load average is printed with each run.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import numpy as np  # noqa: E402

import e2e_test  # noqa: E402
import soundserver  # noqa: E402
from e2e_test import ANSWER_FIELD, TITLE, picture_frames  # noqa: E402
from xdirect import XDirect  # noqa: E402
from xsession import XSession  # noqa: E402


def cpu_ns(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def cpu_over(pids, seconds):
    """Percent of one core each process used over the next `seconds`."""
    before = [cpu_ns(p) for p in pids]
    time.sleep(seconds)
    return [(cpu_ns(p) - b) / (seconds * 1e7) for p, b in zip(pids, before)]


def load():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def shows_fast(x, origin, frames, px, py):
    ox, oy = origin
    h, w = frames[0].shape[:2]
    part = x.region(ox + px, oy + py, w, h).astype(np.int16)
    for frame in frames:
        opaque = frame[:, :, 3] > 0
        close = (np.abs(part - frame[:, :, :3]).max(axis=2) <= 12) & opaque
        if close.sum() >= 0.9 * opaque.sum():
            return True
    return False


def poll(what, condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting (%.0f s) for %s" % (seconds, what))
        time.sleep(0.002)
    return time.monotonic()


def one_run(bin_dir, program, root):
    server = soundserver.SoundServer(root, suspend_when_idle=True)
    session = x = None
    try:
        app, _ = e2e_test.make_application_folder(bin_dir, root)
        if program:
            shutil.copy2(program, os.path.join(app, "vocky-tappit"))
        res = os.path.join(app, "resource")
        sign_in_panel = picture_frames(os.path.join(res, "Sign In", "Sign In.gif"))
        lesson_button = picture_frames(os.path.join(res, "Main", "Lesson 1.gif"))
        session = XSession(root)
        session.env.pop("ALSOFT_DRIVERS", None)
        x = XDirect(session.display)
        frame_log = os.path.join(root, "frames.log")
        env = dict(e2e_test.program_env(root), VT_FRAME_LOG=frame_log, **server.client_env())
        env.pop("ALSOFT_DRIVERS")
        time.sleep(2)  # the sink goes to sleep
        figures = {"server_alone": cpu_over([server.pid()], 5)[0]}
        process = session.start([os.path.join(app, "vocky-tappit")], env, "program")
        pids = [process.pid, server.pid()]
        window = session.find_window(TITLE, 30)
        session.activate(window)
        origin = session.geometry(window)[:2]
        time.sleep(0.5)
        figures["title"] = cpu_over(pids, 1)
        session.key("space")
        poll("the sign-in panel", lambda: shows_fast(x, origin, sign_in_panel, 193, 130), 20)
        time.sleep(3)
        figures["sign-in"] = cpu_over(pids, 10)
        for letter in "bench":
            x.key(letter)
            time.sleep(0.05)
        go = x.key("Return")
        mapped = poll("the map", lambda: shows_fast(x, origin, lesson_button, 432, 568), 20)
        with open(frame_log) as f:
            frames = [int(line) / 1e6 for line in f if line.strip()]
        during = [t for t in frames if go <= t <= mapped]
        stamps = [go] + during + ([mapped] if not during or during[-1] < mapped else [])
        figures["gap"] = max(b - a for a, b in zip(stamps, stamps[1:])) * 1000
        figures["go_to_map"] = (mapped - go) * 1000
        time.sleep(3)
        figures["map"] = cpu_over(pids, 10)
        session.click(window, 432 + 21, 568 + 14)

        def answer_open():
            ox, oy = origin
            x0, y0, x1, y1 = ANSWER_FIELD
            return e2e_test.caret_in(x.region(ox + x0, oy + y0, x1 - x0, y1 - y0))

        poll("the answer field", answer_open, 30)
        time.sleep(1.5)
        figures["answer"] = cpu_over(pids, 10)
        return figures
    finally:
        if x:
            x.close()
        if session:
            session.close()
        server.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("-n", type=int, default=3)
    parser.add_argument("-b", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("-p", default=None)
    args = parser.parse_args()
    bin_dir = os.path.abspath(os.path.join(args.b, "bin"))
    program = os.path.abspath(args.p) if args.p else None
    print("program %s, %d runs, %d cores" % (program or os.path.join(bin_dir, "vocky-tappit"),
                                            args.n, os.cpu_count()))
    runs = []
    for i in range(args.n):
        root = tempfile.mkdtemp(prefix="vt-sound-bench-")
        try:
            was = load()
            figures = one_run(bin_dir, program, root)
            runs.append(figures)
            print("run %d load %s: server alone %.3f %%; program / server %% of a core: %s; "
                  "Go to map %.0f ms, longest frame gap %.0f ms" % (
                      i + 1, was, figures["server_alone"],
                      ", ".join("%s %.3f / %.3f" % (k, *figures[k])
                                for k in ("title", "sign-in", "map", "answer")),
                      figures["go_to_map"], figures["gap"]))
        finally:
            shutil.rmtree(root, ignore_errors=True)

    def med(key, index=None):
        return statistics.median(r[key] if index is None else r[key][index] for r in runs)

    print()
    print("medians over %d runs" % len(runs))
    print("CPU, % of a core        program   sound server")
    for key in ("title", "sign-in", "map", "answer"):
        print("  %-20s %-9.3f %.3f" % (key, med(key, 0), med(key, 1)))
    print("  %-20s %-9s %.3f" % ("server alone", "-", med("server_alone")))
    print("Go to the map's first full frame: %.0f ms; longest frame gap on the way: %.0f ms "
          "(worst %.0f)" % (med("go_to_map"), med("gap"), max(r["gap"] for r in runs)))
    print("load average at the end: %s" % load())


if __name__ == "__main__":
    main()
