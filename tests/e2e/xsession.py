"""A private X session for driving the real program: a virtual X server on a free display, a
window manager, and the few things a test does there, all through real input (XTEST) and real
screenshots.

Everything started here is ended by `close`, also after a failure; every wait has a deadline.
"""

import os
import signal
import subprocess
import time

from PIL import Image


class Timeout(AssertionError):
    pass


def wait_until(what, condition, seconds, step=0.1):
    """Polls `condition` until it gives a true value, which is returned; fails after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout("gave up waiting (%.0f s) for %s" % (seconds, what))
        time.sleep(step)


class XSession:
    def __init__(self, workdir, width=1024, height=768):
        self.workdir = workdir
        self.processes = []
        self.display = None
        self._start_server(width, height)
        # A home of its own, so that no one's window manager or toolkit settings take part.
        self.home = os.path.join(workdir, "home")
        os.makedirs(self.home, exist_ok=True)
        self.env = dict(os.environ, DISPLAY=self.display, HOME=self.home)
        self.env.pop("WAYLAND_DISPLAY", None)
        self._start_window_manager()

    # ---- Start and end

    def _start_server(self, width, height):
        # -displayfd lets the server take the first free display number itself and tell it,
        # so two sessions on one machine never race for a number.
        read_end, write_end = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=self._log("xvfb"),
            start_new_session=True)
        self.processes.append(server)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        os.set_blocking(read_end, False)
        while not number.endswith(b"\n"):
            if server.poll() is not None or time.monotonic() > deadline:
                os.close(read_end)
                raise Timeout("the X server did not start")
            try:
                chunk = os.read(read_end, 16)
            except BlockingIOError:
                chunk = b""
            if chunk:
                number += chunk
            else:
                time.sleep(0.05)
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def _start_window_manager(self):
        wm = subprocess.Popen(["icewm"], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=self._log("icewm"), start_new_session=True)
        self.processes.append(wm)
        wait_until("the window manager", lambda: wm.poll() is None and self._wm_running(), 20)

    def _wm_running(self):
        out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return "window id" in out

    def _log(self, name):
        return open(os.path.join(self.workdir, name + ".log"), "wb")

    def start(self, argv, env=None, name="program"):
        """Starts a client of this display; it is ended with the session."""
        process = subprocess.Popen(argv, env=dict(self.env, **(env or {})),
                                   stdout=self._log(name), stderr=subprocess.STDOUT,
                                   start_new_session=True)
        self.processes.append(process)
        return process

    def close(self):
        # The newest first: the clients, then the window manager, then the server.
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait(timeout=5)
        self.processes = []

    # ---- Commands

    def run(self, argv, check=True, timeout=15):
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True,
                                timeout=timeout)
        if check and result.returncode != 0:
            raise AssertionError("%s failed: %s" % (" ".join(argv), result.stderr.strip()))
        return result.stdout

    def xdotool(self, *args, check=True):
        return self.run(["xdotool"] + [str(a) for a in args], check=check)

    # ---- Windows

    def find_window(self, title, seconds=20):
        """The visible top-level client window with exactly this title."""
        def search():
            out = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % title, check=False)
            ids = out.split()
            return ids[0] if ids else None
        return wait_until('a window "%s"' % title, search, seconds)

    def window_gone(self, window):
        return not self.xdotool("search", "--onlyvisible", "--name", ".", check=False) \
            .split().count(window)

    def active_window(self):
        return self.xdotool("getactivewindow", check=False).strip()

    def geometry(self, window):
        """(x, y, width, height) of a window's client area on the screen."""
        out = self.run(["xwininfo", "-id", window])
        fields = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            fields[key] = value.strip()
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

    def property(self, window, name):
        return self.run(["xprop", "-id", window, name])

    def stacking(self):
        """The managed windows from the bottom to the top, as the window manager stacks them."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
        return [int(w, 16) for w in out.split("#", 1)[1].replace(",", " ").split()]

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window, check=False)
        wait_until("window %s to take the focus" % window,
                   lambda: self.active_window() == window, 10)

    # ---- Input

    def click(self, window, x, y):
        """A left click at (x, y) of the window's client area."""
        self.xdotool("mousemove", "--window", window, x, y, "click", 1)

    def type(self, text):
        if text:
            self.xdotool("type", "--delay", 60, text)

    def key(self, *keys):
        self.xdotool("key", "--delay", 60, *keys)

    # ---- Screen

    def screenshot(self, window=None):
        """An RGB picture of the window's client area, or of the whole screen."""
        path = os.path.join(self.workdir, "grab.png")
        self.run(["import", "-silent", "-window", window or "root", path])
        with Image.open(path) as im:
            return im.convert("RGB")
