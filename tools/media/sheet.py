"""Contact sheets of the word pictures, for looking the set over the way a child meets it.

    sheet.py RESOURCE_DIR OUT_DIR [WORD ...]

One sheet per lesson and one per test, each at real size (lesson-01.png) and at twice the size
with every pixel doubled (lesson-01@2x.png), the pictures in the order of the list and labelled
with their word, so that the pictures of one lesson can be compared side by side. With words
given, one sheet of just those words (chosen.png, chosen@2x.png).
"""

import os
import sys

from PIL import Image, ImageDraw

import art
import generate

CELL = 132
LABEL = 16
PER_ROW = 6


def _sheet(resource, words, path):
    rows = [words[i:i + PER_ROW] for i in range(0, len(words), PER_ROW)]
    width = max(len(r) for r in rows) * CELL
    sheet = Image.new("RGB", (width, len(rows) * (CELL + LABEL)), (236, 236, 236))
    d = ImageDraw.Draw(sheet)
    for y, row in enumerate(rows):
        for x, word in enumerate(row):
            im = Image.open(os.path.join(resource, "Word List", word + ".gif")).convert("RGB")
            left, top = x * CELL + 6, y * (CELL + LABEL) + 4
            sheet.paste(im, (left, top))
            d.text((left + 60, top + 122), word, font=art.font(13, False), fill=art.INK,
                   anchor="mt")
    sheet.save(path + ".png")
    sheet.resize((sheet.width * 2, sheet.height * 2), Image.NEAREST).save(path + "@2x.png")


def main():
    resource, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    if len(sys.argv) > 3:
        _sheet(resource, sys.argv[3:], os.path.join(out, "chosen"))
        return
    root = os.path.join(os.path.dirname(__file__), "..", "..")
    lists = [entry.split(",") for entry in generate.word_lists(root)]
    names = ["lesson-%02d" % (i + 1) for i in range(20)] + ["post-test", "pre-test"]
    for name, words in zip(names, lists):
        _sheet(resource, words, os.path.join(out, name))


if __name__ == "__main__":
    main()
