"""A private PulseAudio server with one null sink, and a recorder of that sink's monitor.

The server runs as whoever runs the test (root in CI as well: the per-user server only warns
there), with a runtime folder of its own, no configuration file, anonymous access on its own
socket, no D-Bus and no autospawn: nothing of a desktop's sound set-up takes part, and nothing
is heard. Clients reach it through `client_env()`.

The recorder runs parec with a short latency and stamps every chunk it reads with the monotonic
clock, so that a sample of the recording can be put on the same time line as the screen and the
keys (`time_of`).
"""

import os
import signal
import subprocess
import threading
import time

import numpy as np

RATE = 44100


class Unavailable(Exception):
    """The machine cannot run a PulseAudio server (not installed, or it would not start)."""


def _wait_until(what, condition, seconds, step=0.05):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting (%.0f s) for %s" % (seconds, what))
        time.sleep(step)


class SoundServer:
    def __init__(self, workdir, suspend_when_idle=False):
        """With `suspend_when_idle` the sink sleeps after a second without a stream playing,
        as a desktop's server does (after five): what a quiet program costs it then shows."""
        self.workdir = workdir
        self.suspend_when_idle = suspend_when_idle
        self.runtime = os.path.join(workdir, "pulse-runtime")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        self.socket = os.path.join(self.runtime, "native")
        # Autospawn off for every client of ours: a client that finds no server fails instead of
        # starting one behind the test's back.
        self.client_conf = os.path.join(workdir, "pulse-client.conf")
        with open(self.client_conf, "w") as f:
            f.write("autospawn = no\n")
        self.process = None
        self._log = open(os.path.join(workdir, "pulseaudio.log"), "wb")
        self.start()

    def client_env(self):
        return {"PULSE_SERVER": "unix:" + self.socket, "PULSE_CLIENTCONFIG": self.client_conf,
                "PULSE_RUNTIME_PATH": self.runtime}

    def start(self):
        home = os.path.join(self.workdir, "pulse-home")
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=self.runtime,
                   PULSE_RUNTIME_PATH=self.runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        argv = ["pulseaudio", "--daemonize=no", "-n", "-F", "/dev/null", "--use-pid-file=no",
                "--exit-idle-time=-1", "--disallow-exit", "--log-target=stderr",
                "--load=module-native-protocol-unix auth-anonymous=1 socket=" + self.socket,
                "--load=module-null-sink sink_name=vt_sink rate=44100 channels=2"]
        if self.suspend_when_idle:
            argv.append("--load=module-suspend-on-idle timeout=1")
        try:
            self.process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                                            stderr=self._log, start_new_session=True)
        except FileNotFoundError:
            raise Unavailable("pulseaudio is not installed")
        deadline = time.monotonic() + 15
        while not self.answers():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.kill()
                raise Unavailable("pulseaudio did not start (see %s)" %
                                  os.path.join(self.workdir, "pulseaudio.log"))
            time.sleep(0.1)

    def answers(self):
        try:
            result = subprocess.run(["pactl", "info"], env=dict(os.environ, **self.client_env()),
                                    capture_output=True, text=True, timeout=5)
        except (FileNotFoundError, subprocess.TimeoutExpired):
            return False
        return result.returncode == 0 and "vt_sink" in result.stdout

    def pid(self):
        return self.process.pid if self.process else None

    def kill(self):
        """Ends the server at once, as a crash would."""
        if self.process and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(timeout=10)

    def close(self):
        self.kill()
        self._log.close()


class Recorder:
    """Records the null sink's monitor, mono at RATE, from `start()` until `stop()`."""

    def __init__(self, server):
        self.server = server
        self.chunks = []
        self.stamps = []  # (monotonic seconds, samples received up to then)
        self.received = 0
        self.process = None
        self.thread = None

    def start(self):
        env = dict(os.environ, **self.server.client_env())
        self.process = subprocess.Popen(
            ["parec", "--device=vt_sink.monitor", "--latency-msec=20", "--format=s16le",
             "--rate=%d" % RATE, "--channels=1", "--raw"],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()
        _wait_until("the recording to start", lambda: self.received > 0, 10)

    def _read(self):
        pending = b""
        out = self.process.stdout
        while True:
            data = os.read(out.fileno(), 4096)
            if not data:
                break
            now = time.monotonic()
            pending += data
            whole = len(pending) // 2 * 2
            if whole:
                self.chunks.append(np.frombuffer(pending[:whole], dtype="<i2"))
                pending = pending[whole:]
                self.received += whole // 2
                self.stamps.append((now, self.received))

    def stop(self):
        if self.process and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(timeout=5)
        if self.thread:
            self.thread.join(timeout=5)

    def samples(self):
        """The recording so far, as floats in [-1, 1]."""
        if not self.chunks:
            return np.zeros(0)
        return np.concatenate(self.chunks).astype(np.float64) / 32768.0

    def origin(self):
        """Monotonic time of the recording's first sample. Each chunk is read at or after the
        moment its last sample reached the sink, so the earliest of (read time - samples so far
        / rate) is the closest bound."""
        return min(t - n / RATE for t, n in self.stamps)

    def time_of(self, sample):
        return self.origin() + sample / RATE

    def sample_at(self, t):
        return int(round((t - self.origin()) * RATE))
