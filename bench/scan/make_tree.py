#!/usr/bin/env python3
"""Builds a tree of exactly N files for the scan benchmark: 100 top folders, each with sub-folders of
100 files. Every fourth file gets a few bytes (one block on disk), every 97th is a 1 MiB sparse file
with one written block, and every 50th folder holds a hard link to a file of another folder."""
import os
import sys


def main():
    root = sys.argv[1]
    total = int(sys.argv[2])
    per_folder = 100
    folders = (total + per_folder - 1) // per_folder
    tops = 100
    made = 0
    payload = b"sorvik bench\n"
    last_file = None
    for f in range(folders):
        folder = os.path.join(root, "t%02d" % (f % tops), "d%05d" % f)
        os.makedirs(folder, exist_ok=True)
        for i in range(per_folder):
            if made == total:
                break
            path = os.path.join(folder, "file-%06d.dat" % made)
            if f % 50 == 0 and i == 0 and last_file is not None:
                os.link(last_file, path)
            else:
                fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
                if made % 97 == 0:
                    os.pwrite(fd, payload, 1 << 20)
                elif made % 4 == 0:
                    os.write(fd, payload)
                os.close(fd)
            last_file = path
            made += 1
    print("%d files in %d folders" % (made, folders + tops))


if __name__ == "__main__":
    main()
