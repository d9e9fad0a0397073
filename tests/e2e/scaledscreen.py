"""The stage as a window larger than it shows it (full screen): where each stage pixel is on the
screen, and the stage's pixels read back off a screenshot.

The layout follows the program's rule: the largest whole-number scale of two or more that fits,
or a whole scale that fills the window exactly, copies pixels into squares; otherwise the stage
is as large as fits and scaled smoothly (bilinear, sampled at each screen pixel's centre).

Run as a program (for the benchmarks), it prints where a stage position or area shows:

    scaledscreen.py WINDOW_WIDTH WINDOW_HEIGHT X Y          ->  "X Y" (middle of its pixels)
    scaledscreen.py WINDOW_WIDTH WINDOW_HEIGHT X Y W H      ->  "X,Y,W,H" (its window pixels)

Reading back: a whole scale gives every stage pixel exactly. A smooth scale blends neighbours;
there the stage pixels of a box are solved for by least squares from the screen pixels that
depend only on them, then snapped to the nearest of the colours the test expects (they come out
within a few steps of their own), so text of the program's character sets reads as before.
"""

import sys

import numpy as np
from PIL import Image

STAGE = (800, 600)


def _ceil_div(a, b):
    return -((-a) // b)


def _taps(device_size, shown_from, shown_size, stage_size):
    """The weights of the stage pixels in each screen pixel along one axis, as the program
    scales: a matrix of (screen pixels, stage pixels)."""
    a = np.zeros((device_size, stage_size))
    for p in range(shown_from, shown_from + shown_size):
        at = ((2 * (p - shown_from) + 1) * stage_size * 256) // (2 * shown_size) - 128
        if at <= 0:
            a[p, 0] = 1
            continue
        first, weight = at >> 8, at & 255
        if first >= stage_size - 1:
            a[p, stage_size - 1] = 1
            continue
        a[p, first] = (256 - weight) / 256
        a[p, first + 1] = weight / 256
    return a


class Layout:
    def __init__(self, width, height, stage=STAGE):
        sw, sh = stage
        if width * sh <= height * sw:
            w, h = width, (width * sh + sw // 2) // sw
        else:
            w, h = (height * sw + sh // 2) // sh, height
        k = min(width // sw, height // sh)
        self.whole = 0
        if k >= 2 or (k == 1 and w == sw):
            self.whole = k
            w, h = sw * k, sh * k
        self.stage = stage
        self.left, self.top = (width - w) // 2, (height - h) // 2
        self.width, self.height = w, h
        self.screen = (width, height)
        self._ax = self._ay = None
        self._solvers = {}

    def first(self, n, axis):
        """The first screen pixel (along x: axis 0, y: axis 1) showing stage coordinate n."""
        start = (self.left, self.top)[axis]
        size = (self.width, self.height)[axis]
        stage = self.stage[axis]
        return start + _ceil_div(2 * n * size - stage, 2 * stage)

    def to_screen(self, x, y):
        """The screen pixel in the middle of those that show stage pixel (x, y)."""
        return ((self.first(x, 0) + self.first(x + 1, 0) - 1) // 2,
                (self.first(y, 1) + self.first(y + 1, 1) - 1) // 2)

    def stage_view(self, shot, boxes, palette=()):
        """An RGB picture of the stage (800 x 600) with the pixels of `boxes` (left, top, right,
        bottom) read off the screenshot `shot`; the rest black."""
        view = np.zeros((self.stage[1], self.stage[0], 3), dtype=np.uint8)
        colours = np.array(list(palette), dtype=np.int16).reshape(-1, 3)
        for box in boxes:
            l, t, r, b = box
            if self.whole:
                k = self.whole
                screen = np.asarray(shot.convert("RGB"))
                part = screen[self.top + t * k:self.top + b * k:k,
                              self.left + l * k:self.left + r * k:k]
                view[t:b, l:r] = part
                continue
            rows, cols, (y0, x0), solve_y, solve_x = self._solver(box)
            block = np.asarray(shot.convert("RGB").crop((cols[0], rows[0], cols[1], rows[1])),
                               dtype=np.float64)
            # The scaler rounds down twice; half a step each on the average.
            solved = np.stack([solve_y @ block[:, :, c] @ solve_x.T for c in range(3)],
                              axis=2) + 1.0
            part = np.clip(np.rint(solved), 0, 255).astype(np.int16)
            part = part[t - y0:b - y0, l - x0:r - x0]
            if len(colours):
                distance = np.abs(part[:, :, None, :] - colours[None, None, :, :]).max(axis=3)
                nearest = distance.argmin(axis=2)
                close = distance.min(axis=2) <= 6
                part = np.where(close[:, :, None], colours[nearest], part)
            view[t:b, l:r] = part.astype(np.uint8)
        return Image.fromarray(view, "RGB")

    def _solver(self, box):
        if box not in self._solvers:
            if self._ax is None:
                self._ax = _taps(self.screen[0], self.left, self.width, self.stage[0])
                self._ay = _taps(self.screen[1], self.top, self.height, self.stage[1])
            l, t, r, b = box
            # A margin of stage pixels around the box, solved for too and then dropped; only the
            # screen pixels that depend on nothing outside the margin take part.
            el, et = max(l - 3, 0), max(t - 3, 0)
            er, eb = min(r + 3, self.stage[0]), min(b + 3, self.stage[1])
            cols = (self.first(el + 1 if el > 0 else 0, 0),
                    self.first(er - 1 if er < self.stage[0] else er, 0))
            rows = (self.first(et + 1 if et > 0 else 0, 1),
                    self.first(eb - 1 if eb < self.stage[1] else eb, 1))
            solve_x = np.linalg.pinv(self._ax[cols[0]:cols[1], el:er])
            solve_y = np.linalg.pinv(self._ay[rows[0]:rows[1], et:eb])
            self._solvers[box] = (rows, cols, (et, el), solve_y, solve_x)
        return self._solvers[box]


if __name__ == "__main__":
    numbers = [int(n) for n in sys.argv[1:]]
    layout = Layout(numbers[0], numbers[1])
    x, y = numbers[2:4]
    if len(numbers) == 4:
        print("%d %d" % layout.to_screen(x, y))
    else:
        w, h = numbers[4:6]
        left, top = layout.first(x, 0), layout.first(y, 1)
        print("%d,%d,%d,%d" % (left, top, layout.first(x + w, 0) - left,
                               layout.first(y + h, 1) - top))
