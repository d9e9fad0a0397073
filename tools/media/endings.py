"""The pictures and the sound of the end of a test and of practice.

- "Assessment/Calm BG": the assessment's scenery without the picture card, the answer field and
  the typing hints, for the result, the missed words and practice.
- "Assessment/Stars": stars that burst out of the result panel's edges (360 x 168 at 218, 124)
  and fade, for a test without a miss; transparent everywhere else. The picture is placed at
  (158, 88), so the panel is at (60, 36) inside it.
- "General/Celebrate": a short rising fanfare with a sparkle, as loud as "Correct".
- "Main/Practise": the map's button that opens a practice round.
"""

import math

import numpy as np
from PIL import Image

import art
import screens
import sounds
from art import Canvas

STARS_SIZE = (484, 242)
PANEL_IN_STARS = (60, 36, 60 + 360, 36 + 168)
STAR_FRAMES = 12


def _star(c, cx, cy, r, colour):
    c.polygon(screens.star_points(cx, cy, r), colour, outline=art.mix(colour, art.INK, 0.35),
              width=1)


def _star_frames():
    """Twenty stars start on the panel's edge and fly outwards, growing, then shrink away; the
    last frame is empty, so the panel is left as it was."""
    rng = np.random.default_rng(20261217)
    x0, y0, x1, y1 = PANEL_IN_STARS
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    stars = []
    for k in range(20):
        # Evenly round the panel's outline, a little jitter so it does not look ruled.
        t = (k + rng.uniform(-0.3, 0.3)) / 20
        a = 2 * math.pi * t
        dx, dy = math.cos(a), math.sin(a)
        scale = min((x1 - cx) / max(1e-6, abs(dx)), (y1 - cy) / max(1e-6, abs(dy)))
        sx, sy = cx + dx * scale, cy + dy * scale
        stars.append((sx, sy, dx, dy, art.LEVEL_COLOURS[k % 5], rng.uniform(7, 12)))
    frames = []
    w, h = STARS_SIZE
    for f in range(STAR_FRAMES):
        c = Canvas(w, h)
        if f < STAR_FRAMES - 1:
            p = f / (STAR_FRAMES - 2)
            reach = 10 + 45 * math.sin(p * math.pi / 2)
            for sx, sy, dx, dy, colour, r in stars:
                size = r * (0.5 + 1.2 * math.sin(p * math.pi))
                x = min(max(sx + dx * reach, size + 1), w - size - 1)
                y = min(max(sy + dy * reach, size + 1), h - size - 1)
                if size > 1.5:
                    _star(c, x, y, size, colour)
        frames.append(c.image())
    return frames


def _celebrate():
    """Five rising notes of a major chord, quick as a fanfare, the last held with a shimmer."""
    rate = sounds.RATE
    notes = (523.25, 659.25, 783.99, 1046.5, 1318.5)
    total = np.zeros(int(rate * 1.1))
    for i, freq in enumerate(notes):
        start = int(rate * 0.085 * i)
        last = i == len(notes) - 1
        note = sounds._bell(freq, 1.1 - 0.085 * i, 0.35 if last else 0.07)
        total[start:start + len(note)] += note * (1.0 if last else 0.8)
    # The shimmer: a soft high bell a few times over the held note.
    for j in range(4):
        start = int(rate * (0.42 + 0.07 * j))
        bell = sounds._bell(2093.0 * (1 + 0.5 * (j % 2)), 0.3, 0.05) * 0.25
        end = min(len(total), start + len(bell))
        total[start:end] += bell[: end - start]
    return total


def make(out):
    art.write_jpeg(out("Assessment", "Calm BG", "jpg"), screens.assessment_background(calm=True))
    art.write_gif(out("Assessment", "Stars", "gif"), _star_frames(), matte=art.WHITE)
    sounds._write(out("General", "Celebrate", "wav"), _celebrate(), 0.7)
    screens._save_button(out("Main", "Practise", "gif"),
                         screens._pill(124, 32, art.ORANGE, "Practise", 17), (132, 200, 100))
