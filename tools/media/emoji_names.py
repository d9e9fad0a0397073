"""The table that finds a picture for a teacher's word: every emoji of the colour emoji font with
its names and keywords in each language a list may have, from Unicode's CLDR annotations
(Debian package unicode-cldr-core).

    emoji_names.py OUT_FILE

One line per emoji, UTF-8, tab separated: the code points (hex, separated by spaces), then one
field per language in the order of LANGUAGES, each "name|keyword|keyword..." (the name first,
empty where the language has none). Only emoji the font draws are listed, in code point order,
so two runs write the same bytes.
"""

import os
import struct
import sys
import xml.etree.ElementTree as ET

ANNOTATIONS = "/usr/share/unicode/cldr/common/annotations"
EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
LANGUAGES = ["en", "fr", "de", "es", "it", "nl", "pt"]
VARIATION_SELECTOR = 0xFE0F


def font_code_points(path):
    """The code points the font maps to a glyph (its format 12 or format 4 cmap)."""
    with open(path, "rb") as f:
        data = f.read()
    num_tables = struct.unpack(">H", data[4:6])[0]
    cmap = None
    for i in range(num_tables):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i: 28 + 16 * i])
        if tag == b"cmap":
            cmap = offset
    points = set()
    count = struct.unpack(">H", data[cmap + 2: cmap + 4])[0]
    for i in range(count):
        _, _, sub = struct.unpack(">HHI", data[cmap + 4 + 8 * i: cmap + 12 + 8 * i])
        at = cmap + sub
        fmt = struct.unpack(">H", data[at: at + 2])[0]
        if fmt == 12:
            groups = struct.unpack(">I", data[at + 12: at + 16])[0]
            for g in range(groups):
                start, end, _ = struct.unpack(">III", data[at + 16 + 12 * g: at + 28 + 12 * g])
                points.update(range(start, end + 1))
        elif fmt == 4:
            segs = struct.unpack(">H", data[at + 6: at + 8])[0] // 2
            ends = struct.unpack(">%dH" % segs, data[at + 14: at + 14 + 2 * segs])
            starts = struct.unpack(">%dH" % segs,
                                   data[at + 16 + 2 * segs: at + 16 + 4 * segs])
            for s, e in zip(starts, ends):
                if s != 0xFFFF:
                    points.update(range(s, e + 1))
    return points


def read_language(code):
    names = {}
    root = ET.parse(os.path.join(ANNOTATIONS, code + ".xml")).getroot()
    for item in root.iter("annotation"):
        cp = item.get("cp")
        entry = names.setdefault(cp, ["", []])
        words = [w.strip() for w in (item.text or "").split("|") if w.strip()]
        if item.get("type") == "tts":
            entry[0] = words[0] if words else ""
        else:
            entry[1] = words
    return names


def main(out):
    drawn = font_code_points(EMOJI_FONT)
    by_language = [read_language(code) for code in LANGUAGES]
    emoji = set()
    for names in by_language:
        emoji.update(names)
    rows = []
    for cp in emoji:
        points = [ord(c) for c in cp if ord(c) != VARIATION_SELECTOR]
        # Emoji only: pictures the font draws, not letters and signs that CLDR names too.
        if not points or any(p not in drawn for p in points) or points[0] < 0x2000:
            continue
        fields = []
        for names in by_language:
            name, keywords = names.get(cp, ["", []])
            fields.append("|".join([name] + [k for k in keywords if k != name]))
        if not fields[0]:
            continue
        rows.append((points, " ".join("%X" % p for p in points), fields))
    rows.sort()
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        for _, cps, fields in rows:
            f.write(cps + "\t" + "\t".join(f_.replace("\t", " ") for f_ in fields) + "\n")
    os.replace(tmp, out)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    main(sys.argv[1])
