"""Generates the default media set: every picture, button, character set, sound, voice and movie
the screens name, a picture, a spoken sound and a spoken sentence (Sentences/<word>.wav) for
every word of the spelling lists, and the
program's icon in several sizes (Icons/<size>.png, for the window and the desktop's icon theme).

    generate.py SOURCE_DIR OUT_DIR

Runs the independent jobs on all cores and writes OUT_DIR/<Folder>/<Name>.<ext>. Every output
is a pure function of this folder's files, the word lists and the installed packages: fixed
seeds, no time stamps, so two runs give identical files.
"""

import multiprocessing
import os
import re
import sys
import time

import charsets
import emoji_names
import endings
import icon
import movies
import screens
import sounds
import words

FOLDERS = ["General", "Intro", "Main", "Assessment", "Interface", "Sign In", "Word List",
           "Sentences", "Tappit and Midi", "Teacher Lists"]

LICENSES = """Licences of the default media set
=================================

Every picture, sound, voice and movie in this folder was generated at build time by
tools/media/generate.sh from packages of Debian 12. Nothing was copied from elsewhere.
The generated files carry the licences of the material they were made from:

Fonts (character sets "Arial 18" and "Arial 24", all captions and texts in pictures)
  Liberation Sans -- Debian package fonts-liberation2
  Licence: SIL Open Font License 1.1 (see /usr/share/doc/fonts-liberation2/copyright)

Emoji (word pictures, indicator buttons, decorations, the program's icon)
  Noto Color Emoji -- Debian package fonts-noto-color-emoji
  Licence: SIL Open Font License 1.1 for the font (tools: Apache-2.0)
  (see /usr/share/doc/fonts-noto-color-emoji/copyright)

Voices (spoken words and sentences, the help lines of Tappit and Midi)
  Flite voices "rms" (most words, Tappit) and "slt" (a few words, Midi) --
  Debian packages flite and libflite1
  Licence: the permissive licence of Carnegie Mellon University and the University of
  Edinburgh (BSD-style: use, modify and redistribute with the copyright notice kept)
  (see /usr/share/doc/flite/copyright)

Emoji names (the table that finds a picture for a teacher's word, Teacher Lists/Emoji.tsv)
  Unicode CLDR annotations -- Debian package unicode-cldr-core
  Licence: Unicode License Agreement (see /usr/share/doc/unicode-cldr-core/copyright)

Interface sounds and movies
  Synthesised and drawn by the generator itself; processed with sox (GPL-2+, Debian package
  sox) and encoded with ffmpeg (LGPL-2.1+/GPL-2+, Debian package ffmpeg). Tools do not pass
  their licence on to what they produce.
"""


def word_lists(source_dir):
    """The 22 lists as comma-separated texts, read from the program's own constant data."""
    path = os.path.join(source_dir, "scenes", "WordLists.cpp")
    with open(path) as f:
        text = f.read()
    body = text[text.index("wordLists[wordListCount] = {"):]
    body = body[: body.index("};")]
    lists, current = [], ""
    for m in re.finditer(r'"([^"]*)"\s*(,?)', body):
        current += m.group(1)
        if m.group(2):
            lists.append(current)
            current = ""
    if len(lists) != 22 or current:
        raise SystemExit("could not read the 22 word lists from %s" % path)
    return lists


def word_list_words(source_dir):
    """The distinct words of the lists."""
    found = {w for entry in word_lists(source_dir) for w in entry.split(",")}
    bad = [w for w in found if not re.fullmatch(r"[a-z]+", w)]
    if bad:
        raise SystemExit("word lists hold unexpected words: %s" % bad)
    return sorted(found)


class Output:
    def __init__(self, root):
        self.root = root

    def __call__(self, folder, name, ext):
        return os.path.join(self.root, folder, "%s.%s" % (name, ext))


def run_job(job):
    out = Output(job[0])
    kind, args = job[1], job[2:]
    if kind == "picture":
        words.make(args[0], out("Word List", args[0], "gif"))
    elif kind == "word":
        return (kind, "Word List/" + args[0]) + sounds.make_word(
            args[0], out("Word List", args[0], "wav"))
    elif kind == "sentence":
        return (kind, "Sentences/" + args[0]) + sounds.make_sentence(
            args[0], args[1], out("Sentences", args[0], "wav"))
    elif kind == "help":
        return (kind, "Tappit and Midi/" + args[0]) + sounds.make_help(
            args[0], out("Tappit and Midi", args[0], "wav"))
    elif kind == "ui":
        sounds.make_ui(args[0], out("General", args[0], "wav"))
    elif kind == "main":
        screens.make_main(out)
    elif kind == "interface":
        screens.make_interface(out)
    elif kind == "assessment":
        screens.make_assessment(out)
    elif kind == "intro":
        screens.make_intro(out)
    elif kind == "sign in":
        screens.make_sign_in(out, args[0])
    elif kind == "sphere level":
        movies.make_level(args[0], out("Main", "Sphere Level %d" % args[0], "mov"))
    elif kind == "sphere reload":
        movies.make_reload(out("Main", "Sphere Reload", "mov"))
    elif kind == "listen":
        # The picture of a teacher's word that has none: an ear, in the words' round frame.
        words.make_picture("listen", ["1F442"], ["single"], out("Teacher Lists", "Listen", "gif"))
    elif kind == "emoji names":
        emoji_names.main(out("Teacher Lists", "Emoji", "tsv"))
    elif kind == "endings":
        endings.make(out)
    elif kind == "icon":
        icon.make(lambda size: out("Icons", str(size), "png"))
    return (kind,)


def write_speech_table(path, rows):
    """The table of every spoken clip: its voice, length, loudness and true peak."""
    rows = sorted(rows)
    with open(path, "w") as f:
        f.write("clip\tvoice\tms\tLUFS\tdBTP\n")
        for clip, how, ms, lufs, peak in rows:
            f.write("%s\t%s\t%.0f\t%.2f\t%.2f\n" % (clip, how, ms, lufs, peak))
    lufs = [r[3] for r in rows]
    print("media: %d spoken clips, %.2f to %.2f LUFS, true peak at most %.2f dBTP, longest word "
          "%.0f ms" % (len(rows), min(lufs), max(lufs), max(r[4] for r in rows),
                       max(r[2] for r in rows if r[0].startswith("Word List/"))))


def main():
    source_dir, root = sys.argv[1], sys.argv[2]
    started = time.monotonic()
    all_words = word_list_words(source_dir)
    missing = [w for w in all_words if w not in words.recipes()]
    if missing:
        raise SystemExit("no picture recipe for: %s" % ", ".join(missing))
    sentences = sounds.sentences()
    missing = [w for w in all_words if w not in sentences]
    if missing:
        raise SystemExit("no sentence for: %s" % ", ".join(missing))
    for folder in FOLDERS + ["Icons"]:
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    out = Output(root)

    # The character sets come first: the sign-in panel's list box is as tall as eight rows of
    # the small font.
    small = charsets.make(18, out("General", "Arial 18", "gif"))
    charsets.make(24, out("General", "Arial 24", "gif"))

    # The slowest jobs first, so that the pool ends evenly.
    jobs = [(root, "main"), (root, "intro"), (root, "assessment"), (root, "sign in",
                                                                    small["height"]),
            (root, "interface"), (root, "sphere reload"), (root, "icon"), (root, "listen"),
            (root, "emoji names"), (root, "endings")]
    jobs += [(root, "help", name) for name in sounds.HELP]
    jobs += [(root, "sphere level", k) for k in range(1, 6)]
    jobs += [(root, "ui", name) for name in sounds.UI_SOUNDS]
    # Sentences are the longest clips: among the first.
    jobs += [(root, "sentence", w, sentences[w]) for w in all_words]
    for w in all_words:
        jobs += [(root, "word", w), (root, "picture", w)]
    spoken = []
    with multiprocessing.Pool(os.cpu_count() or 2) as pool:
        try:
            for result in pool.imap_unordered(run_job, jobs):
                if result[0] in ("word", "sentence", "help"):
                    spoken.append(result[1:])
        except words.PictureFault as fault:
            raise SystemExit("media: %s" % fault)
    write_speech_table(os.path.join(root, "SPEECH.tsv"), spoken)

    with open(os.path.join(root, "LICENSES"), "w") as f:
        f.write(LICENSES)
    print("media: %d words, %d files in %.1f s" % (
        len(all_words), sum(len(fs) for _, _, fs in os.walk(root)), time.monotonic() - started))


if __name__ == "__main__":
    main()
