#!/usr/bin/env python3
"""Builds a tree of exactly N files for the scan benchmarks. By default 100 top folders hold sub-folders
of 100 files each; --tops 0 puts the sub-folders straight under the root and --per-folder sets their size.
Every fourth file gets a short line (one block on disk): the same line everywhere, or with --sets K one
of K lines, so duplicates come in sets. Every 97th file is a 1 MiB sparse file with one written block,
and every 50th folder holds a hard link to a file of another folder.
    make_tree.py DIR N [--per-folder K] [--tops T] [--sets K]"""
import argparse
import os


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("total", type=int)
    parser.add_argument("--per-folder", type=int, default=100)
    parser.add_argument("--tops", type=int, default=100)
    parser.add_argument("--sets", type=int, default=0)
    args = parser.parse_args()
    folders = (args.total + args.per_folder - 1) // args.per_folder
    made = 0
    last_file = None
    for f in range(folders):
        if args.tops:
            folder = os.path.join(args.root, "t%02d" % (f % args.tops), "d%05d" % f)
        else:
            folder = os.path.join(args.root, "d%06d" % f)
        os.makedirs(folder, exist_ok=True)
        for i in range(args.per_folder):
            if made == args.total:
                break
            path = os.path.join(folder, ("file-%06d.dat" if args.tops else "file-%07d.dat") % made)
            if f % 50 == 0 and i == 0 and last_file is not None:
                os.link(last_file, path)
            else:
                fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
                if made % 97 == 0:
                    os.pwrite(fd, b"sorvik bench\n", 1 << 20)
                elif made % 4 == 0:
                    os.write(fd, b"sorvik bench %d\n" % (made % args.sets) if args.sets else b"sorvik bench\n")
                os.close(fd)
            last_file = path
            made += 1
    print("%d files in %d folders" % (made, folders + min(args.tops, folders) + 1))  # the root counts too


if __name__ == "__main__":
    main()
