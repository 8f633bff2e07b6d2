#!/usr/bin/env python3
"""Deletions run as a person runs them in a shell, against the built engine: each road changes the disk
between the search or the scan and the deletion, the way a mistake or an attacker would, and the test
checks that nothing the user did not choose is lost."""

import argparse
import ctypes
import json
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import threading

ENGINE = None


def engine(home, *args, check=True):
    env = dict(os.environ, HOME=home, SORVIK_DATA_DIR=os.path.join(home, ".sorvik-data"), COLUMNS="200")
    env.pop("XDG_RUNTIME_DIR", None)  # no app to ask: --yes decides
    done = subprocess.run([ENGINE, *args], env=env, capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL)
    if check and done.returncode not in (0, 1):
        raise AssertionError(f"sorvik {' '.join(args)} exited {done.returncode}: {done.stderr}")
    return done


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def selection(home, paths):
    path = os.path.join(home, "selection.json")
    with open(path, "w") as f:
        json.dump(paths, f)
    return path


def apply(home, scope, paths):
    answer = engine(home, "apply", selection(home, paths), "--path", scope, "--yes")
    return answer.stdout + answer.stderr


class Road:
    def __init__(self, name):
        self.name = name
        self.home = tempfile.mkdtemp(prefix="sorvik-road-")
        self.root = os.path.join(self.home, "files")
        self.failures = []

    def expect(self, condition, what):
        if not condition:
            self.failures.append(what)

    def done(self):
        shutil.rmtree(self.home, ignore_errors=True)
        for failure in self.failures:
            print(f"FAIL {self.name}: {failure}")
        if not self.failures:
            print(f"ok   {self.name}")
        return not self.failures


def folder_turned_into_a_link():
    road = Road("a folder of copies turned into a link to the originals")
    photo = os.path.join(road.root, "photos/img.jpg")
    picture = os.urandom(303 * 1024)
    write(photo, picture)
    write(os.path.join(road.root, "backup/img.jpg"), picture)
    engine(road.home, "scan", "--path", road.root)
    engine(road.home, "duplicates", "--min-size", "1", "--path", road.root)
    shutil.rmtree(os.path.join(road.root, "backup"))
    os.symlink("photos", os.path.join(road.root, "backup"))
    said = apply(road.home, road.root, [photo])
    road.expect(os.path.exists(photo), f"the only copy was deleted: {said!r}")
    return road.done()


def copy_edited_in_place():
    road = Road("the other copy edited in place at the same size")
    first, second = os.path.join(road.root, "a/report.doc"), os.path.join(road.root, "b/report.doc")
    report = os.urandom(64 * 1024)
    write(first, report)
    write(second, report)
    engine(road.home, "scan", "--path", road.root)
    engine(road.home, "duplicates", "--min-size", "1", "--path", road.root)
    with open(second, "r+b") as f:
        f.write(b"overwritten")
    stat = os.stat(second)
    os.utime(second, ns=(stat.st_atime_ns, stat.st_mtime_ns + 2_000_000_000))
    said = apply(road.home, road.root, [first])
    road.expect(os.path.exists(first), f"the original content was deleted: {said!r}")
    road.expect("changed since the scan" in said, f"the terminal does not say the copies changed: {said!r}")
    return road.done()


def later_searches_elsewhere():
    road = Road("a search of a subfolder and one with a larger minimum size after the first")
    one, two = os.path.join(road.root, "x/one.bin"), os.path.join(road.root, "y/two.bin")
    data = os.urandom(9000)
    write(one, data)
    write(two, data)
    sub = os.path.join(road.root, "x")
    engine(road.home, "scan", "--path", road.root)
    engine(road.home, "scan", "--path", sub)
    engine(road.home, "duplicates", "--min-size", "1", "--path", road.root)
    engine(road.home, "duplicates", "--min-size", "1", "--path", sub)
    engine(road.home, "duplicates", "--min-size", "1000000", "--path", road.root)
    said = apply(road.home, road.root, [one, two])
    road.expect(os.path.exists(one) or os.path.exists(two), f"every copy of the set was deleted: {said!r}")
    return road.done()


IN_CLOSE_NOWRITE = 0x10
IN_ONLYDIR = 0x01000000
IN_IGNORED = 0x8000


def file_written_while_deleting():
    """A file appears in a subfolder right after the deletion's check has read it (inotify tells when),
    and before the deletion reaches it."""
    road = Road("a file written into a folder while it is deleted")
    docs = os.path.join(road.root, "docs")
    sub = os.path.join(docs, "sub")
    write(os.path.join(sub, "c.txt"), b"c")
    for i in range(3000):
        write(os.path.join(docs, f"f{i:04}.txt"), b"x")
    engine(road.home, "scan", "--path", road.root)

    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init1(os.O_CLOEXEC)
    if fd < 0 or libc.inotify_add_watch(fd, sub.encode(), IN_CLOSE_NOWRITE | IN_ONLYDIR) < 0:
        print(f"skip {road.name}: no inotify here")
        return True
    late = os.path.join(sub, "written-meanwhile.txt")
    written = threading.Event()

    def watch():
        while True:
            events = os.read(fd, 65536)
            at = 0
            while at < len(events):
                _, mask, _, length = struct.unpack_from("iIII", events, at)
                at += 16 + length
                if mask & IN_IGNORED:
                    return  # the folder was removed before anyone read it
                if mask & IN_CLOSE_NOWRITE:
                    try:
                        with open(late, "xb") as f:
                            f.write(b"keep me")
                        written.set()
                    except OSError:
                        pass  # the folder is gone already: nothing was written, so nothing can be lost
                    return

    watcher = threading.Thread(target=watch, daemon=True)
    watcher.start()
    said = apply(road.home, road.root, [docs])
    watcher.join(timeout=30)
    os.close(fd)
    if written.is_set():
        road.expect(os.path.exists(late), f"the file written meanwhile was deleted: {said!r}")
    road.expect(not os.path.exists(os.path.join(docs, "f0000.txt")), f"the folder was not deleted: {said!r}")
    return road.done()


def deep_chain():
    road = Road("a chain of folders 10,000 deep, scanned and then deleted on a small stack")
    depth = 10_000
    kept = os.path.join(road.root, "kept.txt")
    write(kept, b"kept")
    chain = os.path.join(road.root, "chain")
    os.makedirs(chain)
    fd = os.open(chain, os.O_RDONLY | os.O_DIRECTORY)
    for _ in range(depth):
        os.mkdir("d", dir_fd=fd)
        below = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = below
    os.close(fd)

    def small_stack():
        # Every thread of the engine gets a stack this size; a walk that took stack per level ran out of it
        # after about a thousand levels.
        resource.setrlimit(resource.RLIMIT_STACK, (512 << 10, resource.getrlimit(resource.RLIMIT_STACK)[1]))

    env = dict(os.environ, HOME=road.home, SORVIK_DATA_DIR=os.path.join(road.home, ".sorvik-data"), COLUMNS="200")
    env.pop("XDG_RUNTIME_DIR", None)
    said = ""
    for args in (["scan", "--path", road.root], ["apply", selection(road.home, [chain]), "--path", road.root, "--yes"]):
        done = subprocess.run([ENGINE, *args], env=env, capture_output=True, text=True, timeout=240,
                              stdin=subprocess.DEVNULL, preexec_fn=small_stack)
        said += done.stdout[-300:] + done.stderr[-300:]
        road.expect(done.returncode == 0, f"sorvik {args[0]} exited {done.returncode}: {said!r}")
    road.expect(not os.path.exists(chain), f"the chain is still there: {said!r}")
    road.expect(os.path.exists(kept), "what lay beside the chain was deleted")
    # What is left goes without recursion: the folder below the first is lifted into its place, level by level.
    top, lifted = os.path.join(chain, "d"), os.path.join(chain, "lifted")
    while os.path.isdir(top):
        if os.path.isdir(os.path.join(top, "d")):
            os.rename(os.path.join(top, "d"), lifted)
        os.rmdir(top)
        if os.path.isdir(lifted):
            os.rename(lifted, top)
    return road.done()


def main():
    global ENGINE
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    ENGINE = parser.parse_args().engine
    roads = [folder_turned_into_a_link, copy_edited_in_place, later_searches_elsewhere, file_written_while_deleting,
             deep_chain]
    results = [road() for road in roads]
    print(f"{sum(results)} passed, {len(results) - sum(results)} failed")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
