"""The sphere movies of the map: a glass sphere filled to the player's level, and the reload
sphere, a starry ornament that pairs with it. The map loads them without playing, so the first
frame must already tell the story: the level spheres start filled to their level and only the
liquid's surface moves afterwards.
Written as QuickTime Animation (lossless, sharp colour edges, small at this size) over the
interface bar's colour, which surrounds them on the stage.
"""

import math
import subprocess

from PIL import ImageChops

import art
from art import Canvas

SIZE = 48
FPS = 12
FRAMES = 24


def _sparkle(c, x, y, r, colour):
    """A four-pointed twinkle."""
    c.polygon([(x, y - r), (x + r * 0.28, y - r * 0.28), (x + r, y), (x + r * 0.28, y + r * 0.28),
               (x, y + r), (x - r * 0.28, y + r * 0.28), (x - r, y), (x - r * 0.28, y - r * 0.28)],
              colour)


def _sphere(fill, colour, phase, twinkle=False):
    s = SIZE
    m = s / 2
    r = s / 2 - 2
    glass = Canvas(s, s, art.BAR + (255,))
    glass.circle(m, m + 1, r, art.mix(art.BAR, art.INK, 0.5))
    glass.circle(m, m, r, (226, 240, 255))
    im = glass.image()
    if fill > 0:
        # The liquid: everything under a gently waving surface, clipped to the sphere.
        level = m + r - 2 * r * fill
        liquid = Canvas(s, s)
        pts = [(x, level + 1.6 * math.sin(2 * math.pi * (x / s * 1.5 + phase)))
               for x in range(0, s + 1, 2)]
        liquid.polygon(pts + [(s, s), (0, s)], colour + (255,))
        inside = Canvas(s, s)
        inside.circle(m, m, r - 1.5, (255, 255, 255, 255))
        lim = liquid.image()
        lim.putalpha(ImageChops.darker(lim.getchannel("A"), inside.image().getchannel("A")))
        im.alpha_composite(lim)
    top = Canvas(s, s)
    if twinkle:
        # Stars floating in the glass, each growing and fading in turn: an ornament, with
        # nothing on it that looks like something to press.
        for i, (x, y, r) in enumerate(((m - 5, m - 3, 9), (m + 9, m - 9, 6), (m + 8, m + 7, 5),
                                       (m - 9, m + 10, 4.5))):
            k = 0.75 + 0.25 * math.cos(2 * math.pi * (phase + i / 4))
            _sparkle(top, x, y, r * k + 1, (200, 140, 0, 255))
            _sparkle(top, x, y, r * k, (255, 222, 60, 255))
    top.ellipse((m - r * 0.55, m - r * 0.75, m - r * 0.05, m - r * 0.35), (255, 255, 255, 200))
    top.circle(m, m, r, None, outline=art.mix(art.BAR, art.WHITE, 0.6), width=1.5)
    im.alpha_composite(top.image())
    return im.convert("RGB")


def _encode(frames, out_path):
    raw = b"".join(f.tobytes() for f in frames)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                    "%dx%d" % (SIZE, SIZE), "-r", str(FPS), "-i", "-", "-c:v", "qtrle",
                    "-pix_fmt", "rgb24", "-an", "-map_metadata", "-1", "-fflags", "+bitexact",
                    "-flags", "+bitexact", out_path], input=raw, check=True)


def make_level(k, out_path):
    colour = art.LEVEL_COLOURS[k - 1]
    _encode([_sphere(k / 5, colour, i / FRAMES) for i in range(FRAMES)], out_path)


def make_reload(out_path):
    frames = [_sphere(0.35, art.mix(art.PURPLE, art.WHITE, 0.35), i / FRAMES, twinkle=True)
              for i in range(FRAMES)]
    _encode(frames, out_path)
