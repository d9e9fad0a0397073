#!/usr/bin/python3
"""The clip finder on a recording made in code: clips at known places in noise, one of them
twice, one quieter, and clips that are not there at all (one of them close kin to one that is)."""

import os
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sounddetect  # noqa: E402

RATE = 22050


def chirp(f0, f1, ms, gain=0.4):
    t = np.arange(RATE * ms // 1000) / RATE
    length = t[-1]
    phase = 2 * np.pi * (f0 * t + (f1 - f0) * t * t / (2 * length))
    fade = np.minimum(1, np.minimum(t, length - t) / 0.01)
    return gain * np.sin(phase) * fade


CLIPS = {
    "bite": chirp(300, 900, 250),
    "robe": chirp(1200, 500, 250),
    "cute": chirp(600, 2000, 180),
    "cane": chirp(320, 940, 250),  # near "bite": must not be taken for it
    "can": chirp(2500, 2600, 200),
}

# (clip, start in ms, gain)
PLACED = [("bite", 500, 1.0), ("robe", 1300, 1.0), ("robe", 2600, 0.25), ("cute", 2000, 0.6)]


def recording():
    rng = np.random.default_rng(7)
    samples = rng.normal(0, 0.03, RATE * 4)
    for name, ms, gain in PLACED:
        clip = CLIPS[name] * gain
        at = RATE * ms // 1000
        samples[at:at + len(clip)] += clip
    return samples


class FindTest(unittest.TestCase):
    def test_each_clip_where_it_was_placed_and_nowhere_else(self):
        samples = recording()
        for name, clip in CLIPS.items():
            with self.subTest(clip=name):
                expected = sorted(RATE * ms // 1000 for n, ms, _ in PLACED if n == name)
                found = sounddetect.find(samples, clip)
                self.assertEqual(len(found), len(expected), found)
                for at, want in zip(found, expected):
                    self.assertLessEqual(abs(at - want), RATE // 1000, (at, want))

    def test_noise_alone_holds_no_clip(self):
        noise = np.random.default_rng(3).normal(0, 0.3, RATE * 2)
        for name, clip in CLIPS.items():
            with self.subTest(clip=name):
                self.assertEqual(sounddetect.find(noise, clip), [])

    def test_silence_and_a_clip_cut_short_are_not_the_clip(self):
        clip = CLIPS["bite"]
        silent = np.zeros(RATE)
        cut = np.concatenate([np.zeros(RATE // 2), clip[:len(clip) // 3], np.zeros(RATE // 2)])
        self.assertEqual(sounddetect.find(silent, clip), [])
        self.assertEqual(sounddetect.find(cut, clip), [])

    def test_a_clip_held_up_on_its_way_is_found_in_pieces(self):
        # 20 ms of nothing at 40 % of the clip, the rest coming that much later, as when the
        # sound server runs short of samples; and the same clip broken off there.
        clip = CLIPS["robe"]
        cut = len(clip) * 2 // 5
        gap = np.zeros(RATE // 50)
        pad = np.zeros(RATE // 4)
        held = np.concatenate([pad, clip[:cut], gap, clip[cut:], pad])
        broken = np.concatenate([pad, clip[:cut], gap, pad])
        slack = RATE // 20
        cases = [(held, 1, [len(pad)]), (broken, 0, [])]
        for samples, count, places in cases:
            with self.subTest(count=count):
                found = sounddetect.find(samples, clip, pieces=3, slack=slack)
                self.assertEqual(len(found), count, found)
                for at, want in zip(found, places):
                    self.assertLessEqual(abs(at - want), RATE // 1000)
        # Found whole, the held clip is too far off its shape to count.
        self.assertEqual(sounddetect.find(held, clip), [])
        # In pieces, clips of other shapes still never stand for each other. (Near kin such as
        # "cane" beside "bite" are told apart only whole: the sound test's words differ more.)
        samples = recording()
        for name in ("bite", "robe", "cute", "can"):
            with self.subTest(clip=name):
                expected = [n for n, _, _ in PLACED].count(name)
                self.assertEqual(
                    len(sounddetect.find(samples, CLIPS[name], pieces=3, slack=slack)),
                    expected)

    def test_loudness_of_a_stretch(self):
        samples = np.concatenate([np.zeros(100), np.full(100, 0.5)])
        self.assertEqual(sounddetect.loudness(samples, 0, 100), 0.0)
        self.assertAlmostEqual(sounddetect.loudness(samples, 100, 200), 0.5)
        self.assertEqual(sounddetect.loudness(samples, 300, 400), 0.0)


if __name__ == "__main__":
    unittest.main()
