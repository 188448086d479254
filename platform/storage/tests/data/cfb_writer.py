#!/usr/bin/python3
"""Writes a version-3 compound file (512-byte sectors) in the standard layout, written here by
hand from the format's description and independent of the library under test.

usage: cfb_writer.py OUT [FAULT]
The file holds, in the root storage: "FileInfo" (4 bytes), "Big" (10000 bytes, regular
sectors), "Mini" (100 bytes, mini stream), "Empty" (0 bytes), "Caf\xe9" (3 bytes) and the
storage "Sub" holding "Inner" (50 bytes). FAULT damages it on purpose: dirloop (two directory
entries link each other), fatloop (a stream's sector chain loops), hugesize (a stream claims
2 GiB), shortchain (a stream claims more bytes than its chain holds), badsig.
"""
import struct
import sys

SECTOR = 512
MINI = 64
CUTOFF = 4096
FREESECT, ENDOFCHAIN, FATSECT, NOSTREAM = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF


def pattern(n, seed):
    return bytes((i * 7 + seed) & 0xFF for i in range(n))


ROOT_STREAMS = [
    ("FileInfo", struct.pack("<hh", 220, 220)),
    ("Big", pattern(10000, 3)),
    ("Mini", pattern(100, 5)),
    ("Empty", b""),
    ("Caf\u00e9", b"abc"),
]
SUB_STREAMS = [("Inner", pattern(50, 9))]


def key(name):
    return (len(name), name.upper())


class Entry:
    def __init__(self, name, kind, data=b""):
        self.name, self.kind, self.data = name, kind, data
        self.left = self.right = self.child = NOSTREAM
        self.start, self.size = ENDOFCHAIN, len(data)
        self.index = None


def tree(entries):
    """Links entries (sorted) as a balanced binary tree; returns the index of its top."""
    if not entries:
        return NOSTREAM
    mid = len(entries) // 2
    top = entries[mid]
    top.left = tree(entries[:mid])
    top.right = tree(entries[mid + 1:])
    return top.index


def build(fault):
    root = Entry("Root Entry", 5)
    streams = [Entry(n, 2, d) for n, d in ROOT_STREAMS]
    sub = Entry("Sub", 1)
    inner = [Entry(n, 2, d) for n, d in SUB_STREAMS]
    entries = [root] + streams + [sub] + inner
    for i, e in enumerate(entries):
        e.index = i
    root.child = tree(sorted(streams + [sub], key=lambda e: key(e.name)))
    sub.child = tree(sorted(inner, key=lambda e: key(e.name)))

    # Mini stream: every stream below the cut-off, 64-byte sectors in order.
    mini_fat, mini_data = [], bytearray()
    for e in entries:
        if e.kind == 2 and 0 < e.size < CUTOFF:
            n = (e.size + MINI - 1) // MINI
            e.start = len(mini_fat)
            mini_fat += [len(mini_fat) + k + 1 for k in range(n - 1)] + [ENDOFCHAIN]
            mini_data += e.data + b"\0" * (n * MINI - e.size)

    # Regular sectors: the FAT (one sector is enough here), directory, mini FAT, mini stream, big streams.
    sectors, fat = [], []

    def put(data):
        n = max(1, (len(data) + SECTOR - 1) // SECTOR)
        first = len(sectors)
        for k in range(n):
            sectors.append(bytes(data[k * SECTOR:(k + 1) * SECTOR]).ljust(SECTOR, b"\0"))
            fat.append(first + k + 1 if k < n - 1 else ENDOFCHAIN)
        return first

    sectors.append(None)
    fat.append(FATSECT)
    dir_bytes = bytearray()
    dir_start = len(sectors)
    # Directory sectors come next; four entries to a sector.
    n_dir = (len(entries) + 3) // 4
    for _ in range(n_dir):
        sectors.append(None)
        fat.append(len(sectors) if _ < n_dir - 1 else ENDOFCHAIN)
    mini_fat_bytes = b"".join(struct.pack("<I", v) for v in mini_fat)
    mini_fat_bytes += b"\xff" * ((-len(mini_fat_bytes)) % SECTOR)
    mini_fat_start = put(mini_fat_bytes)
    root.start = put(mini_data)
    root.size = len(mini_data)
    for e in entries:
        if e.kind == 2 and e.size >= CUTOFF:
            e.start = put(e.data)

    if fault == "hugesize":
        streams[0].size = 0x7FFFFFFF
    if fault == "shortchain":
        streams[1].size = 10500
    if fault == "dirloop":
        a, b = streams[0], streams[1]
        a.left, b.left = b.index, a.index
    if fault == "fatloop":
        big = streams[1]
        fat[big.start + 1] = big.start

    for e in entries:
        name = e.name.encode("utf-16-le") + b"\0\0"
        d = name.ljust(64, b"\0")
        d += struct.pack("<HBB", len(name), e.kind, 1)
        d += struct.pack("<III", e.left, e.right, e.child)
        d += b"\0" * 16 + b"\0" * 4 + b"\0" * 16
        d += struct.pack("<IQ", e.start, e.size)
        dir_bytes += d
    dir_bytes += (b"\0" * 64 + struct.pack("<HBB", 0, 0, 0) + struct.pack("<III", NOSTREAM, NOSTREAM, NOSTREAM)
                  + b"\0" * 52) * (n_dir * 4 - len(entries))
    for k in range(n_dir):
        sectors[dir_start + k] = bytes(dir_bytes[k * SECTOR:(k + 1) * SECTOR])

    assert len(fat) <= SECTOR // 4
    sectors[0] = b"".join(struct.pack("<I", v) for v in fat).ljust(SECTOR, b"\xff")

    header = bytearray(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" if fault != "badsig" else b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\x00")
    header += b"\0" * 16
    header += struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6)
    header += b"\0" * 6
    header += struct.pack("<IIII", 0, 1, dir_start, 0)
    header += struct.pack("<IIIII", CUTOFF, mini_fat_start, len(mini_fat_bytes) // SECTOR, ENDOFCHAIN, 0)
    header += struct.pack("<I", 0) + b"\xff" * (108 * 4)
    assert len(header) == 512
    return bytes(header) + b"".join(sectors)


if __name__ == "__main__":
    data = build(sys.argv[2] if len(sys.argv) > 2 else "")
    with open(sys.argv[1], "wb") as f:
        f.write(data)
