"""Listens to the speech the program makes for a teacher's list: the recogniser of
speech_check.py, in grammar mode, must pick each clip's word out of those words together with
every word of the built-in lists.

    list_speech_check.py FOLDER     FOLDER holds <word>.wav for each word said

Prints "N of M heard right" and the words heard wrong; exits 0.
"""

import os
import sys

import speech_check


def main(folder):
    clips = sorted((name[:-4], os.path.join(folder, name)) for name in os.listdir(folder)
                   if name.endswith(".wav"))
    words = sorted(set(w for w, _ in clips) | set(speech_check._words()))
    listener = speech_check.Listener(words)
    wrong = []
    for word, path in clips:
        heard = listener.hear(listener.audio(path))
        if heard != word:
            wrong.append("%s as %s" % (word, heard or "nothing"))
    print("%d of %d heard right; wrong: %s" % (len(clips) - len(wrong), len(clips),
                                               ", ".join(wrong) or "none"))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    main(sys.argv[1])
