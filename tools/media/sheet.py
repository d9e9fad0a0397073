"""Contact sheets of the word pictures, one sheet per group of lessons, for looking the set over.

    sheet.py RESOURCE_DIR OUT_DIR [WORD ...]

Each row is one lesson (the words as the child meets them), each picture labelled with its word
underneath, so that pictures of one lesson can be compared side by side. With words given, one
sheet of just those words.
"""

import os
import sys

from PIL import Image, ImageDraw

import art
import generate

CELL = 132
LABEL = 16


def _sheet(resource, rows, path):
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
    sheet.save(path)


def main():
    resource, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    if len(sys.argv) > 3:
        words = sys.argv[3:]
        _sheet(resource, [words[i:i + 8] for i in range(0, len(words), 8)],
               os.path.join(out, "chosen.png"))
        return
    root = os.path.join(os.path.dirname(__file__), "..", "..")
    lessons = [entry.split(",") for entry in generate.word_lists(root)]
    for first in range(0, len(lessons), 6):
        _sheet(resource, lessons[first:first + 6],
               os.path.join(out, "lessons-%02d-%02d.png" % (first + 1,
                                                            min(first + 6, len(lessons)))))


if __name__ == "__main__":
    main()
