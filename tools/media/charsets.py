"""Bitmap character sets: one GIF per set, one frame per Latin-1 character code 32..255, all
frames the size of the GIF's logical screen. Codes 127 to 160 (the controls and the no-break
space) have empty frames: the program draws nothing for them and refuses them in names.

The program measures each glyph by its pixels that differ from the background colour (white, the
colour at the header's background index), so:
  - frame 0 (the space) holds only the baseline marker, a line on the baseline row;
  - glyphs are drawn in a few shades of ink, never pure white (white is left out when text is
    drawn, so a white pixel inside a glyph would be a hole);
  - a glyph's width is the width of its ink: the program adds one pixel between glyphs.
The baseline row is the bottom row of letters such as "x", so text drawn at row y stands on y.
"""

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import art

FIRST, LAST = 32, 255
# Codes without a glyph: DEL, the C1 controls and the no-break space, which would be invisible.
BLANK = range(127, 161)
# Coverage below the first threshold stays background; the shades get darker with coverage.
SHADES = [(0.18, 0.40), (0.45, 0.68), (0.72, 1.0)]


def palette():
    pal = list(art.WHITE)
    for _, weight in SHADES:
        pal += list(art.mix(art.WHITE, art.INK, weight))
    return pal


def _shade(v):
    a = v / 255
    level = 0
    for i, (threshold, _) in enumerate(SHADES):
        if a >= threshold:
            level = i + 1
    return level


def make(pixel_size, out_path):
    f = ImageFont.truetype(art.SANS, pixel_size)
    chars = [chr(c) for c in range(FIRST, LAST + 1)]
    drawn = [ch for ch in chars if ord(ch) not in BLANK]
    boxes = [f.getbbox(ch, anchor="ls") for ch in drawn]
    left = max(0, -min(b[0] for b in boxes if b[2] > b[0]))
    top = -min(b[1] for b in boxes)
    width = left + max(b[2] for b in boxes) + 1
    baseline = top + 1  # keeps row 0 empty above the tallest glyph
    height = baseline + max(b[3] for b in boxes) + 1
    shade = [_shade(v) for v in range(256)]

    frames = []
    for i, ch in enumerate(chars):
        cover = Image.new("L", (width, height), 0)
        if ord(ch) in BLANK:
            pass
        elif i == 0:
            # The baseline marker: the row on which letters stand.
            ImageDraw.Draw(cover).line([(0, baseline - 1), (width - 1, baseline - 1)], fill=255)
        else:
            ImageDraw.Draw(cover).text((left, baseline), ch, font=f, fill=255, anchor="ls")
        frames.append(cover.point(shade))
    art.assemble_gif(out_path, frames, palette())
    return dict(measure(frames), size=(width, height))


def measure(frames):
    """Baseline, ascent and descent as the program measures them: from the bounding box of the
    non-background pixels of each frame."""
    boxes = []
    for f in frames:
        ys, xs = np.nonzero(np.asarray(f))
        boxes.append((ys.min(), ys.max() + 1) if len(ys) else (0, 0))
    baseline = boxes[0][0]
    ascent = max(baseline - top for top, _ in boxes[1:])
    descent = max(bottom - baseline for _, bottom in boxes[1:])
    return {"baseline": int(baseline), "ascent": int(ascent), "descent": int(descent),
            "height": int(ascent + descent)}
