#!/usr/bin/env python3
"""Builds a tree for the duplicates benchmark: files of mixed sizes, a share of exact copies, files of
equal size with other content, and a few hard links.  make_tree.py DIR [files] [seed]"""
import os
import random
import sys

root = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 7)

originals = []
for i in range(count):
    folder = os.path.join(root, "d%03d" % (i % 200), "s%02d" % (i % 17))
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "f%06d.bin" % i)
    roll = rng.random()
    if originals and roll < 0.25:
        # An exact copy of an earlier file.
        with open(rng.choice(originals), "rb") as src:
            data = src.read()
    elif originals and roll < 0.30:
        # Same size as an earlier file, other bytes in the middle only.
        with open(rng.choice(originals), "rb") as src:
            data = bytearray(src.read())
        if len(data) > 16384:
            data[len(data) // 2] ^= 0xFF
        data = bytes(data)
    else:
        size = int(min(4 << 20, rng.lognormvariate(10.5, 1.6)))
        data = rng.randbytes(size)
        originals.append(path)
    with open(path, "wb") as out:
        out.write(data)
    if roll > 0.995:
        os.link(path, path + ".link")
