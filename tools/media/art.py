"""Drawing helpers shared by every picture of the default media set.

Shapes are drawn four times too large and scaled down, which gives smooth edges without any
anti-aliasing support in the drawing calls. Emoji come from the colour emoji font, cropped to
their visible area and scaled down. Pictures with several images or with transparency are written
as GIF files assembled here, because every frame must cover the whole picture at (0, 0) and share
one global colour table: each frame is decoded on its own against that header.
"""

import functools
import io
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/liberation2"
EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
SANS = os.path.join(FONT_DIR, "LiberationSans-Regular.ttf")
SANS_BOLD = os.path.join(FONT_DIR, "LiberationSans-Bold.ttf")

SS = 4  # supersampling factor of drawn shapes

# One palette for the whole set: warm, saturated, friendly.
INK = (45, 48, 71)
WHITE = (255, 255, 255)
CREAM = (255, 248, 231)
SKY = (142, 216, 248)
SKY_LIGHT = (207, 241, 255)
GRASS = (124, 203, 91)
GRASS_DARK = (78, 159, 61)
SAND = (246, 213, 142)
SAND_DARK = (224, 168, 90)
BAR = (58, 91, 160)
BAR_LIGHT = (96, 131, 204)
CORAL = (255, 107, 107)
ORANGE = (255, 159, 67)
YELLOW = (255, 217, 61)
GREEN = (107, 203, 119)
BLUE = (77, 150, 255)
PURPLE = (160, 108, 213)
TEAL = (46, 196, 182)
BROWN = (150, 98, 58)
WOOD = (196, 140, 84)
LEVEL_COLOURS = [CORAL, ORANGE, YELLOW, GREEN, BLUE]


def mix(a, b, t):
    """Colour a moved the fraction t towards colour b."""
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


@functools.lru_cache(maxsize=None)
def font(size, bold=True):
    return ImageFont.truetype(SANS_BOLD if bold else SANS, size)


class Canvas:
    """An RGBA picture drawn at SS times its size; `image()` gives the smooth final picture."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.im = Image.new("RGBA", (w * SS, h * SS), fill)
        self.d = ImageDraw.Draw(self.im)

    @staticmethod
    def _s(v):
        return [round(x * SS) for x in v]

    def rect(self, box, fill, radius=0, outline=None, width=0):
        box = self._s(box)
        box[2] -= 1
        box[3] -= 1
        self.d.rounded_rectangle(box, radius * SS, fill=fill, outline=outline, width=round(width * SS))

    def ellipse(self, box, fill, outline=None, width=0):
        self.d.ellipse(self._s(box), fill=fill, outline=outline, width=round(width * SS))

    def circle(self, cx, cy, r, fill, outline=None, width=0):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill, outline, width)

    def polygon(self, points, fill, outline=None, width=0):
        pts = [(x * SS, y * SS) for x, y in points]
        self.d.polygon(pts, fill=fill)
        if outline:
            self.d.line(pts + pts[:1], fill=outline, width=round(width * SS), joint="curve")

    def line(self, points, fill, width, rounded=True):
        pts = [(x * SS, y * SS) for x, y in points]
        self.d.line(pts, fill=fill, width=round(width * SS), joint="curve")
        if rounded:
            r = width * SS / 2
            for x, y in (pts[0], pts[-1]):
                self.d.ellipse((x - r, y - r, x + r, y + r), fill=fill)

    def arc(self, box, start, end, fill, width):
        self.d.arc(self._s(box), start, end, fill=fill, width=round(width * SS))

    def text(self, cx, cy, s, size, fill, bold=True, outline=None, stroke=0):
        f = font(size * SS, bold)
        self.d.text((cx * SS, cy * SS), s, font=f, fill=fill, anchor="mm",
                    stroke_width=round(stroke * SS), stroke_fill=outline)

    def image(self):
        return self.im.resize((self.w, self.h), Image.LANCZOS)


def text_width(s, size, bold=True):
    return font(size, bold).getlength(s)


@functools.lru_cache(maxsize=None)
def _emoji_font():
    return ImageFont.truetype(EMOJI_FONT, 109, layout_engine=ImageFont.Layout.RAQM)


@functools.lru_cache(maxsize=512)
def emoji_raw(codepoints):
    """The emoji for a space-separated list of hex code points, cropped to its visible area."""
    s = "".join(chr(int(c, 16)) for c in codepoints.split())
    im = Image.new("RGBA", (200, 160), (0, 0, 0, 0))
    ImageDraw.Draw(im).text((10, 10), s, font=_emoji_font(), embedded_color=True)
    box = im.getchannel("A").getbbox()
    if box is None:
        raise ValueError("emoji %s has no glyph" % codepoints)
    return im.crop(box)


def emoji(codepoints, size):
    """The emoji scaled so that its longer side is `size` pixels, never squeezed."""
    src = emoji_raw(codepoints)
    k = size / max(src.size)
    w = max(1, round(src.width * k))
    h = max(1, round(src.height * k))
    return src.resize((w, h), Image.LANCZOS)


def paste_centre(dst, src, cx, cy):
    dst.alpha_composite(src, (round(cx - src.width / 2), round(cy - src.height / 2)))


def shadow(src, offset=(2, 3), blur=3, opacity=70):
    """A soft drop shadow under an RGBA picture, same size as the picture plus margins."""
    m = blur * 2 + max(offset)
    out = Image.new("RGBA", (src.width + 2 * m, src.height + 2 * m), (0, 0, 0, 0))
    a = src.getchannel("A").point(lambda v: v * opacity // 255)
    sh = Image.new("RGBA", src.size, INK + (0,))
    sh.putalpha(a)
    out.alpha_composite(sh, (m + offset[0], m + offset[1]))
    out = out.filter(ImageFilter.GaussianBlur(blur))
    out.alpha_composite(src, (m, m))
    return out


# ---------------------------------------------------------------------------------------------
# Button looks

def button_looks(normal, highlighted=None):
    """The four looks of a push button from its normal look: disabled (grey and faded), normal,
    highlighted (brighter, with a warm glow at the edge, unless a look of its own is given) and
    pressed (darker, pushed down one pixel). Transparent corners stay transparent in every
    look."""
    alpha = normal.getchannel("A")
    rgb = normal.convert("RGB")

    grey = rgb.convert("L").convert("RGB")
    disabled = Image.blend(grey, Image.new("RGB", rgb.size, (214, 218, 226)), 0.55)
    disabled.putalpha(alpha)

    bright = Image.blend(rgb, Image.new("RGB", rgb.size, WHITE), 0.28)
    rim = ImageChops.subtract(alpha, alpha.filter(ImageFilter.MinFilter(5)))
    bright.paste(YELLOW, (0, 0, rgb.width, rgb.height), rim)
    if highlighted is None:
        highlighted = bright
        highlighted.putalpha(alpha)

    dark = Image.blend(rgb, Image.new("RGB", rgb.size, INK), 0.25)
    dark.putalpha(alpha)
    # Pressed: the darker face pushed down one pixel inside the same outline.
    pressed = dark.copy()
    pressed.paste(dark.crop((0, 0, dark.width, dark.height - 1)), (0, 1))
    pressed.putalpha(alpha)
    return [disabled, normal, highlighted, pressed]


# ---------------------------------------------------------------------------------------------
# GIF files

def _flatten(frame, matte):
    """RGB pixels with every partly transparent pixel laid over the matte (a colour, or the
    picture that will be behind it on the stage), and the mask of pixels that stay opaque."""
    frame = frame.convert("RGBA")
    if isinstance(matte, Image.Image):
        back = matte.convert("RGBA")
    else:
        back = Image.new("RGBA", frame.size, matte + (255,))
    back.alpha_composite(frame)
    mask = frame.getchannel("A").point(lambda v: 255 if v >= 128 else 0)
    return back.convert("RGB"), mask


def write_gif(path, frames, matte=WHITE, transparent=True, colours=255, dither=True):
    """Writes frames (RGBA pictures of one size) as one GIF: global colour table, every frame
    full size at (0, 0), its own graphic control block with the transparent index when the
    picture has transparency, and white as the background colour."""
    size = frames[0].size
    flat = [_flatten(f, matte) for f in frames]
    sheet = Image.new("RGB", (size[0], size[1] * len(frames)), WHITE)
    for i, (rgb, _) in enumerate(flat):
        sheet.paste(rgb, (0, i * size[1]))
    q = sheet.quantize(colors=colours - (1 if transparent else 0), method=Image.MEDIANCUT,
                       dither=Image.FLOYDSTEINBERG if dither else Image.NONE)
    pal = q.getpalette()[: 3 * 256]
    pal += [0] * (768 - len(pal))
    used = (colours - 1) if transparent else colours
    tindex = used if transparent else None
    if transparent:
        pal[3 * tindex: 3 * tindex + 3] = [0, 255, 0]
    frames_p = []
    for i, (rgb, mask) in enumerate(flat):
        p = q.crop((0, i * size[1], size[0], (i + 1) * size[1]))
        if transparent:
            p.paste(tindex, (0, 0), Image.eval(mask, lambda v: 255 - v))
        frames_p.append(p)
    assemble_gif(path, frames_p, pal, tindex)


def assemble_gif(path, frames, palette, tindex=None):
    """Writes palette pictures of one size as one GIF with a single global colour table. The
    header's background colour index names white when the palette has it: pictures drawn over
    the stage ignore it, character sets depend on it."""
    pal = list(palette) + [0] * (768 - len(palette))
    bg = 0
    for i in range(256):
        if tuple(pal[3 * i: 3 * i + 3]) == WHITE and i != tindex:
            bg = i
            break
    header = None
    body = b""
    for p in frames:
        p = p.copy()
        p.putpalette(pal)
        buf = io.BytesIO()
        extra = {"transparency": tindex} if tindex is not None else {}
        p.save(buf, "GIF", optimize=False, **extra)
        data = buf.getvalue()
        if header is None:
            header = bytearray(data[: 13 + 768])
            header[11] = bg
        assert data[10] & 0x87 == 0x87, "frame lost its global colour table"
        assert data[13: 13 + 768] == bytes(header[13:]), "frame palette differs"
        body += data[13 + 768: -1]
    with open(path, "wb") as f:
        f.write(bytes(header) + body + b";")


def write_jpeg(path, image, quality=92):
    image.convert("RGB").save(path, "JPEG", quality=quality, optimize=True)


def gif_frame_count(path):
    """Counts image descriptors, for the generator's own checks."""
    with open(path, "rb") as f:
        d = f.read()
    pos = 13 + (3 * (2 << (d[10] & 7)) if d[10] & 0x80 else 0)
    n = 0
    while pos < len(d):
        b = d[pos]
        if b == 0x21:
            pos += 2
        elif b == 0x2C:
            flags = d[pos + 9]
            pos += 10 + (3 * (2 << (flags & 7)) if flags & 0x80 else 0) + 1
            n += 1
        else:
            break
        while d[pos]:
            pos += d[pos] + 1
        pos += 1
    return n

