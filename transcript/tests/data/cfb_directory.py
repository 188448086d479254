#!/usr/bin/python3
"""Writes a version-4 compound file (4096-byte sectors) whose directory has a chosen shape,
written here by hand from the format's description and independent of the library under test.

usage: cfb_directory.py OUT SHAPE COUNT
COUNT empty streams (or storages) below the root, linked as SHAPE:
  balanced  a balanced binary tree of COUNT streams in the root
  chain     COUNT streams in the root, each the right sibling of the one before
  nested    COUNT storages, each the only element of the one before
"""
import struct
import sys

SECTOR = 4096
ENTRY = 128
PER_SECTOR = SECTOR // ENTRY
FREESECT, ENDOFCHAIN, FATSECT, NOSTREAM = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF


def entry(name, kind, left=NOSTREAM, right=NOSTREAM, child=NOSTREAM):
    raw = name.encode("utf-16-le") + b"\0\0"
    return (raw.ljust(64, b"\0") + struct.pack("<HBB", len(raw), kind, 1) +
            struct.pack("<III", left, right, child) + b"\0" * 16 + struct.pack("<I", 0) +
            b"\0" * 16 + struct.pack("<IQ", ENDOFCHAIN, 0))


def directory(shape, count):
    links = [[NOSTREAM, NOSTREAM, NOSTREAM] for _ in range(count + 1)]  # left, right, child
    kinds = [5] + [2] * count
    if shape == "balanced":
        # Names sort by length, then upper case; "S%07d" keeps index order.
        def tree(lo, hi):
            if lo > hi:
                return NOSTREAM
            mid = (lo + hi) // 2
            links[mid][0] = tree(lo, mid - 1)
            links[mid][1] = tree(mid + 1, hi)
            return mid
        links[0][2] = tree(1, count)
    elif shape == "chain":
        links[0][2] = 1
        for i in range(1, count):
            links[i][1] = i + 1
    elif shape == "nested":
        links[0][2] = 1
        for i in range(1, count + 1):
            kinds[i] = 1
            if i < count:
                links[i][2] = i + 1
    else:
        raise SystemExit("unknown shape " + shape)
    out = [entry("Root Entry", 5, child=links[0][2])]
    for i in range(1, count + 1):
        out.append(entry("S%07d" % i, kinds[i], *links[i]))
    while len(out) % PER_SECTOR:
        out.append(b"\0" * 64 + struct.pack("<HBB", 0, 0, 0) + struct.pack("<III", NOSTREAM, NOSTREAM, NOSTREAM) +
                   b"\0" * 48)
    return b"".join(out)


def main():
    out, shape, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    dir_bytes = directory(shape, count)
    n_dir = len(dir_bytes) // SECTOR
    n_fat = 1
    while n_fat * (SECTOR // 4) < n_fat + n_dir:
        n_fat += 1
    if n_fat > 109:
        raise SystemExit("too many allocation sectors for the header alone")
    fat = [FATSECT] * n_fat
    for k in range(n_dir):
        fat.append(n_fat + k + 1 if k < n_dir - 1 else ENDOFCHAIN)
    fat += [FREESECT] * (n_fat * (SECTOR // 4) - len(fat))
    header = bytearray(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\0" * 16)
    header += struct.pack("<HHHHH", 0x3E, 4, 0xFFFE, 12, 6) + b"\0" * 6
    header += struct.pack("<IIIIIIIII", n_dir, n_fat, n_fat, 0, 4096, ENDOFCHAIN, 0, ENDOFCHAIN, 0)
    difat = list(range(n_fat)) + [FREESECT] * (109 - n_fat)
    header += b"".join(struct.pack("<I", v) for v in difat)
    assert len(header) == 512
    with open(out, "wb") as f:
        f.write(bytes(header).ljust(SECTOR, b"\0"))
        f.write(b"".join(struct.pack("<I", v) for v in fat))
        f.write(dir_bytes)


main()
