"""The word-picture checks of the media generator, on small pictures made here: the generator
must stop on a subject the edge of the disc cuts, a subject off the middle and an emoji too small
to name, and let a whole, centred subject through."""

import multiprocessing
import os
import sys
import unittest

import numpy as np
from PIL import Image, ImageDraw

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "media"))
import words  # noqa: E402

SIZE = words.SIZE


def subject(*shapes):
    """A transparent subject layer with opaque ellipses (x0, y0, x1, y1)."""
    im = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    for box in shapes:
        d.ellipse(box, fill=(200, 80, 60, 255))
    return im


def emoji_area(side):
    """The opaque area of a round emoji `side` pixels across."""
    return subject((0, 0, side - 1, side - 1)).getchannel("A").histogram()[255]


class PictureChecks(unittest.TestCase):
    def test_faults(self):
        cases = [
            # (what, subject layer, emoji areas, the fault expected or None)
            ("a whole, centred subject", subject((20, 20, 99, 99)), [emoji_area(60)], None),
            ("a subject just inside the edge", subject((4, 4, 115, 115)), [], None),
            ("a ball pushed over the edge", subject((70, 40, 125, 95)), [], "cuts"),
            ("a base cut flat at the bottom", subject((20, 20, 99, 99), (30, 90, 89, 125)), [],
             "cuts"),
            ("something in a corner outside the disc", subject((20, 20, 99, 99), (0, 0, 8, 8)),
             [], "cuts"),
            ("a subject 10 pixels too high", subject((30, 20, 89, 79)), [], "off the middle"),
            ("a subject crowded to the right", subject((40, 30, 109, 89)), [], "off the middle"),
            ("a mouse too small beside the elephant", subject((10, 10, 109, 109)),
             [emoji_area(90), emoji_area(16)], "too small"),
            ("nothing at all", subject(), [], "no subject"),
        ]
        for what, layer, areas, expected in cases:
            with self.subTest(what):
                found = words.faults(words.Picture(None, layer, areas))
                if expected is None:
                    self.assertEqual(found, [])
                else:
                    self.assertTrue(any(expected in f for f in found), found)

    def test_the_generator_stops_on_a_faulty_recipe(self):
        # A lone emoji shifted far down: its subject is off the middle and cut by the edge.
        saved = dict(words.recipes())
        try:
            words.recipes()["x"] = (["1F34E"], ["single", "shift=0,30"])
            with self.assertRaises(words.PictureFault) as stop:
                words.make("x", os.devnull)
            self.assertIn("'x'", str(stop.exception))
            # The generator makes pictures in a pool: the fault must come back from a worker
            # rather than end it, which would leave the pool waiting (the guard below fails a
            # hang; it never judges speed).
            with multiprocessing.Pool(1) as pool:
                pending = pool.apply_async(words.make, ("x", os.devnull))
                with self.assertRaises(words.PictureFault):
                    pending.get(timeout=600)
        finally:
            words.recipes().clear()
            words.recipes().update(saved)


class Steps(unittest.TestCase):
    """A comparative drawn in steps: the row is centred on the disc with even gaps, every arrow
    sits in a gap and touches no step, and nothing else is drawn (no prize over the last step)."""

    def test_arrows_in_the_gaps_and_nothing_else(self):
        for halves, gap in (((10, 13.5, 18), 12), ((20, 8), 16), ((6, 6, 6, 6), 12)):
            with self.subTest(halves=halves, gap=gap):
                middles = words._row(halves, gap)
                lefts = [x - h for x, h in zip(middles, halves)]
                rights = [x + h for x, h in zip(middles, halves)]
                self.assertAlmostEqual(lefts[0] + rights[-1], 2 * 60)
                for right, left in zip(rights, lefts[1:]):
                    self.assertAlmostEqual(left - right, gap)
                c = words.Canvas(SIZE, SIZE)
                words._in_steps(c, [(x, h, None) for x, h in zip(middles, halves)], 80)
                alpha = np.asarray(c.image().getchannel("A")) > 96
                xs = np.nonzero(alpha[70:91].any(axis=0))[0] + 0.5
                gaps = list(zip(rights, lefts[1:]))
                self.assertTrue(all(any(r < x < l for r, l in gaps) for x in xs), xs)
                self.assertTrue(all(any(r < x < l for x in xs) for r, l in gaps))
                self.assertFalse(alpha[:70].any() or alpha[91:].any())


if __name__ == "__main__":
    unittest.main()
