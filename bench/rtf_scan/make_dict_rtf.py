#!/usr/bin/env python3
"""Writes a dictionary-shaped RTF/CRE file of about the given size for the scan benchmark.

usage: make_dict_rtf.py OUTPUT [MEGABYTES]   (default 40)
"""
import random
import sys

KEYS = "STKPWHRAO*EUFRPBLGTSDZ"
WORDS = ("the", "of", "and", "court", "witness", "objection", "sustained", "counsel",
         "exhibit", "question", "answer", "record", "deposition", "caf\\'e9", "na\\'efve",
         "plaintiff", "defendant", "honor", "jury", "testimony")


def stroke(rng):
    n = rng.randint(2, 7)
    s = "".join(sorted(rng.sample(KEYS, n), key=KEYS.index))
    return s.replace("*", "-") if rng.random() < 0.1 else s


def entry(rng):
    outline = "/".join(stroke(rng) for _ in range(rng.randint(1, 3)))
    text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 4)))
    parts = ["{\\*\\cxs ", outline, "}", text]
    r = rng.random()
    if r < 0.08:
        parts.append("{\\*\\cxcomment added by reporter}")
    elif r < 0.12:
        parts.append("{\\cxp. }")
    elif r < 0.15:
        parts.append("{\\*\\cxorvodictentrydate\\yr2024\\mo5\\da13}")
    parts.append("\\par\r\n")
    return "".join(parts)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    target = int(float(sys.argv[2]) * 1024 * 1024) if len(sys.argv) > 2 else 40 * 1024 * 1024
    rng = random.Random(1)
    head = ("{\\rtf1\\ansi{\\*\\cxrev100}\\cxdict{\\*\\cxsystem Tessaly}"
            "{\\stylesheet{\\s0 Normal;}{\\s1 Question;}{\\s2 Answer;}}\r\n")
    size = 0
    with open(sys.argv[1], "w", encoding="latin-1", newline="") as out:
        out.write(head)
        size += len(head)
        chunk = []
        while size < target:
            e = entry(rng)
            chunk.append(e)
            size += len(e)
            if len(chunk) >= 4096:
                out.write("".join(chunk))
                chunk = []
        out.write("".join(chunk))
        out.write("}\r\n")


if __name__ == "__main__":
    main()
