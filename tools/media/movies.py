"""The sphere movies of the map: a glass sphere filled to the player's level, and the reload
sphere. The map loads them without playing, so the first frame must already tell the story:
the level spheres start filled to their level and only the liquid's surface moves afterwards.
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


def _sphere(fill, colour, phase, reload_angle=None):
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
    if reload_angle is not None:
        a0 = reload_angle
        top.arc((m - 12, m - 12, m + 12, m + 12), a0, a0 + 280, art.BLUE, 4)
        tip = math.radians(a0 + 280)
        tx, ty = m + 12 * math.cos(tip), m + 12 * math.sin(tip)
        dx, dy = -math.sin(tip), math.cos(tip)
        top.polygon([(tx + 6 * math.cos(tip), ty + 6 * math.sin(tip)),
                     (tx - 6 * math.cos(tip), ty - 6 * math.sin(tip)),
                     (tx + 7 * dx, ty + 7 * dy)], art.BLUE)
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
    frames = [_sphere(0.35, art.mix(art.BLUE, art.WHITE, 0.45), i / FRAMES, -90 + 15 * i)
              for i in range(FRAMES)]
    _encode(frames, out_path)
