"""The program's icon, drawn once per size so that each size stays sharp: the window and the task
bar take it from resource/Icons/, and installing puts the same files into the hicolor theme.

Large sizes show a sky tile with the name's two capitals on a card and the owl of the title
screen (from 48 pixels up); at 24 pixels and below only the tile and a bold "V" remain,
which still read at that size.
"""

from PIL import Image

import art

SIZES = [16, 24, 32, 48, 64, 128, 256]


def _tile(size):
    """The rounded sky tile, drawn on a 256 grid and scaled to `size`."""
    k = size / 256
    c = art.Canvas(size, size)
    c.rect((8 * k, 8 * k, 248 * k, 248 * k), art.BLUE, radius=48 * k)
    c.rect((14 * k, 14 * k, 242 * k, 242 * k), art.SKY, radius=42 * k)
    c.ellipse((-40 * k, 170 * k, 300 * k, 330 * k), art.GRASS)
    tile = c.image()
    # The grass stays inside the rounded corners.
    mask = art.Canvas(size, size)
    mask.rect((14 * k, 14 * k, 242 * k, 242 * k), art.WHITE + (255,), radius=42 * k)
    inner = mask.image().getchannel("A")
    frame = art.Canvas(size, size)
    frame.rect((8 * k, 8 * k, 248 * k, 248 * k), art.BLUE, radius=48 * k)
    out = frame.image()
    out.paste(tile, (0, 0), inner)
    return out


def draw(size):
    im = _tile(size)
    k = size / 256
    if size <= 24:
        c = art.Canvas(size, size)
        c.text(128 * k, 124 * k, "V", round(210 * k), art.CORAL, outline=art.WHITE, stroke=16 * k)
        im.alpha_composite(c.image())
        return im
    c = art.Canvas(size, size)
    c.rect((36 * k, 44 * k, 196 * k, 164 * k), art.WHITE, radius=20 * k, outline=art.INK,
           width=max(1.0, 5 * k))
    c.text(88 * k, 104 * k, "V", round(104 * k), art.CORAL)
    c.text(146 * k, 104 * k, "T", round(104 * k), art.BLUE)
    im.alpha_composite(c.image())
    if size > 32:
        owl = art.emoji("1F989", round(104 * k))
        art.paste_centre(im, owl, 192 * k, 190 * k)
    return im


def make(out_dir_path):
    """Writes <size>.png for every size into the folder."""
    for size in SIZES:
        draw(size).save(out_dir_path(size), optimize=True)
    return SIZES


if __name__ == "__main__":
    import sys

    sheet = Image.new("RGBA", (sum(SIZES) + 10 * len(SIZES), 256), (255, 255, 255, 255))
    x = 0
    for s in SIZES:
        sheet.alpha_composite(draw(s), (x, 0))
        x += s + 10
    sheet.save(sys.argv[1])
