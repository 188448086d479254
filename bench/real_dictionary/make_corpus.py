#!/usr/bin/python3
"""Writes an RTF/CRE dictionary of a real steno dictionary's shape with Plover's own writer.

Plover (the Debian package "plover", an open steno engine) ships a dictionary of about 147,000
entries. The first N entries of the corpus are that dictionary; a larger corpus grows from it as
a real dictionary grows: each round adds every outline again with one more stroke (a stroke of
the dictionary, drawn with a fixed seed), its translation followed by that stroke's own
translation. Translations that Windows-1252 cannot hold are left out (the file's code page), and
only entries of plain text grow (two of Plover's formatting commands run together make text that
its writer does not write as well-formed RTF).

make_corpus.py ENTRIES OUT.rtf
"""
import random
import sys

from plover import system
from plover.config import DEFAULT_SYSTEM_NAME
from plover.registry import registry

MAIN = "/usr/share/plover/assets/main.json"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    wanted = int(sys.argv[1])
    out = sys.argv[2]
    registry.update()
    system.setup(DEFAULT_SYSTEM_NAME)
    from plover.dictionary.base import create_dictionary, load_dictionary

    base = []
    for outline, text in load_dictionary(MAIN).items():
        try:
            text.encode("cp1252")
        except UnicodeEncodeError:
            continue
        base.append((outline, text))
    base.sort()
    def plain(text):
        return not any(c in text for c in "{}\\\r\n")

    singles = {o[0]: t for o, t in base if len(o) == 1 and plain(t)}
    strokes = sorted(singles)
    growing = [(o, t) for o, t in base if plain(t)]
    rng = random.Random(1808)
    entries = {}
    for outline, text in base:
        if len(entries) >= wanted:
            break
        entries[outline] = text
    while len(entries) < wanted:
        for outline, text in growing:
            if len(entries) >= wanted:
                break
            for _ in range(20):
                stroke = strokes[rng.randrange(len(strokes))]
                grown = outline + (stroke,)
                if grown not in entries:
                    entries[grown] = text + " " + singles[stroke]
                    break
    dictionary = create_dictionary(out, threaded_save=False)
    dictionary.update(entries.items())
    dictionary.save()
    print("%d entries written to %s" % (len(entries), out))


if __name__ == "__main__":
    main()
