"""Reads text that the program drew with one of its bitmap character sets back off a screenshot.

A character set is a GIF with one frame per character from 32 to 126. The program measures each
glyph by its pixels that differ from the background colour, stands every glyph on the baseline
(the top row of the space's marker), puts one pixel between neighbours and makes the space one
pixel wider than "i". Text is drawn with the glyphs' exact palette colours, so a glyph is found
on the screen where every one of its ink pixels is there in its own colour. Reading tries the
glyphs with the most ink first, so that a glyph is never taken for a smaller one inside it.
"""

from PIL import Image, ImageSequence

FIRST = 32


class Glyph:
    def __init__(self, char, width, ink):
        self.char = char
        self.width = width
        self.ink = ink  # [(dx, dy, (r, g, b))] with dy from the baseline


class CharacterSet:
    def __init__(self, path):
        frames = []
        with Image.open(path) as gif:
            background = tuple(gif.getpalette()[gif.info.get("background", 0) * 3:][:3])
            for frame in ImageSequence.Iterator(gif):
                frames.append(frame.convert("RGB").copy())
        marker = [y for y in range(frames[0].height)
                  if any(frames[0].getpixel((x, y)) != background
                         for x in range(frames[0].width))]
        baseline = marker[0]
        self.glyphs = []
        self.height = frames[0].height
        widths = {}
        for i, frame in enumerate(frames[1:], start=1):
            ink = [(x, y, frame.getpixel((x, y)))
                   for y in range(frame.height) for x in range(frame.width)
                   if frame.getpixel((x, y)) != background]
            if not ink:
                continue
            left = min(x for x, _, _ in ink)
            width = max(x for x, _, _ in ink) - left + 1
            char = chr(FIRST + i)
            widths[char] = width
            self.glyphs.append(Glyph(char, width, [(x - left, y - baseline, c)
                                                   for x, y, c in ink]))
        self.glyphs.sort(key=lambda g: -len(g.ink))
        self.space = widths.get("i", 0) + 1
        self.ink_colours = {c for g in self.glyphs for _, _, c in g.ink}

    def _fits(self, im, glyph, x, baseline):
        for dx, dy, colour in glyph.ink:
            px, py = x + dx, baseline + dy
            if not (0 <= px < im.width and 0 <= py < im.height):
                return False
            if im.getpixel((px, py)) != colour:
                return False
        return True

    def _glyph_at(self, im, x, baseline):
        for glyph in self.glyphs:
            if self._fits(im, glyph, x, baseline):
                return glyph
        return None

    def _read_at(self, im, x, right, baseline):
        """The text standing on this baseline from x on, and the ink pixels it accounts for."""
        text, covered = "", set()
        while x < right:
            glyph = self._glyph_at(im, x, baseline)
            if glyph:
                text += glyph.char
                covered.update((x + dx, baseline + dy) for dx, dy, _ in glyph.ink)
                x += glyph.width + 1
                continue
            # A space: no ink across its width, and text again right after it.
            after = x + self.space + 1
            if after < right and self._glyph_at(im, after, baseline):
                text += " "
                x = after
                continue
            break
        return text, covered

    def read(self, im, box):
        """The text drawn inside box = (left, top, right, bottom) of the picture: "" when there
        is none, None when its ink is not all this character set's text on one line."""
        left, top, right, bottom = box
        ink = {(x, y) for y in range(top, bottom) for x in range(left, right)
               if im.getpixel((x, y)) in self.ink_colours}
        if not ink:
            return ""
        start = min(x for x, _ in ink)
        # Only the right baseline accounts for every ink pixel: on another one a small glyph may
        # still fit inside a larger one (a hyphen in the bar of an "R").
        for baseline in range(top, bottom + self.height):
            text, covered = self._read_at(im, start, right, baseline)
            if text and ink <= covered:
                return text
        return None
