#!/usr/bin/env python3
"""Builds a tree of exactly N files in N/40 folders straight under the root (40 files a folder). Every
fourth file holds a short line (one block on disk) shared by every 100,000th such file, so duplicates
come in sets; every 97th is a 1 MiB sparse file with one written block; every 50th folder holds a hard
link to a file of another folder."""
import os
import sys


def main():
    root = sys.argv[1]
    total = int(sys.argv[2])
    per_folder = 40
    folders = (total + per_folder - 1) // per_folder
    made = 0
    last_file = None
    for f in range(folders):
        folder = os.path.join(root, "d%06d" % f)
        os.mkdir(folder)
        for i in range(per_folder):
            if made == total:
                break
            path = os.path.join(folder, "file-%07d.dat" % made)
            if f % 50 == 0 and i == 0 and last_file is not None:
                os.link(last_file, path)
            else:
                fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
                if made % 97 == 0:
                    os.pwrite(fd, b"sorvik bench\n", 1 << 20)
                elif made % 4 == 0:
                    os.write(fd, b"sorvik bench %d\n" % (made % 100000))
                os.close(fd)
            last_file = path
            made += 1
    print("%d files in %d folders" % (made, folders + 1))


if __name__ == "__main__":
    main()
