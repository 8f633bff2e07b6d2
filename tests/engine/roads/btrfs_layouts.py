#!/usr/bin/env python3
"""The engine's figures on btrfs as the common distributions lay it out, on loop images: subvolumes
mounted at the root and at /home of it, a nested subvolume that is no mount, a read-only snapshot, a
compressing mount and reflinked copies. Each figure is checked against du, `btrfs filesystem du` and
statvfs. Needs root, a free loop device and mkfs.btrfs; without them it says why and is skipped."""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile

SKIP = 77
MB = 1000 * 1000
MiB = 1024 * 1024
ENGINE = None


def missing():
    if os.geteuid() != 0:
        return "needs root to make and mount loop images"
    for tool in ("mkfs.btrfs", "btrfs", "losetup"):
        if not shutil.which(tool):
            return f"{tool} is not installed (make deps installs btrfs-progs)"
    if not os.path.exists("/dev/loop-control"):
        return "no loop devices"
    with open("/proc/filesystems") as f:
        if "btrfs" not in f.read() and subprocess.run(["modprobe", "btrfs"], capture_output=True).returncode != 0:
            return "the kernel has no btrfs"
    return None


def run(*args):
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: {done.stderr.strip()}")
    return done.stdout


class Disk:
    """A btrfs on a loop image; everything mounted through it is unmounted, and the loop detached, on close."""

    def __init__(self, work, name):
        self.image = os.path.join(work, name + ".img")
        with open(self.image, "wb") as f:
            f.truncate(1536 * MiB)
        self.loop = run("losetup", "--find", "--show", self.image).strip()
        self.mounts = []
        run("mkfs.btrfs", "-q", "-f", self.loop)

    def mount(self, point, *options, source=None, fstype=None):
        os.makedirs(point, exist_ok=True)
        args = ["mount"] + (["-t", fstype] if fstype else []) + list(options) + [source or self.loop, point]
        run(*args)
        self.mounts.append(point)

    def unmount(self, point):
        run("umount", point)
        self.mounts.remove(point)

    def close(self):
        for point in reversed(self.mounts):
            if subprocess.run(["umount", point], capture_output=True).returncode != 0:
                subprocess.run(["umount", "-l", point], capture_output=True)
        self.mounts = []
        if self.loop:
            subprocess.run(["losetup", "-d", self.loop], capture_output=True)
            self.loop = None


def write_random(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        left = size
        while left:
            n = min(left, 4 * MiB)
            f.write(os.urandom(n))
            left -= n


def write_log(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    line = b"2026-12-18 10:00:00 disk-sorvik[1234]: the same line again and again, as logs are\n"
    with open(path, "wb") as f:
        f.write(line * (size // len(line)))


def du(path):
    """Allocated bytes of the tree below path on its own device, as du counts them."""
    return int(run("du", "-s", "-x", "-B1", path).split()[0])


def btrfs_du(path):
    """`btrfs filesystem du -s --raw`: total, exclusive and shared bytes of the path."""
    last = run("btrfs", "filesystem", "du", "-s", "--raw", path).strip().splitlines()[-1].split()
    return int(last[0]), int(last[1]), int(last[2])


def free_bytes(path):
    fd = os.open(path, os.O_RDONLY)
    try:
        os.sync()
        s = os.statvfs(path)
        return s.f_bavail * s.f_frsize
    finally:
        os.close(fd)


class Engine:
    def __init__(self, work):
        self.home = os.path.join(work, "home")
        os.makedirs(self.home, exist_ok=True)

    def call(self, *args, as_json=True):
        env = dict(os.environ, HOME=self.home, SORVIK_DATA_DIR=os.path.join(self.home, "data"), COLUMNS="200")
        env.pop("XDG_RUNTIME_DIR", None)  # no app to ask: --yes decides
        done = subprocess.run([ENGINE, *args] + (["--json"] if as_json else []), env=env, capture_output=True,
                              text=True, timeout=300, stdin=subprocess.DEVNULL)
        if done.returncode not in (0, 1):
            raise RuntimeError(f"sorvik {' '.join(args)} exited {done.returncode}: {done.stderr}{done.stdout}")
        return json.loads(done.stdout.strip().splitlines()[-1]) if as_json else done.stdout

    def scan(self, path):
        return self.call("scan", "--path", path)

    def states(self, folder, scope):
        listing = self.call("ls", folder, "--path", scope, "--limit", "0")["results"]["entries"]
        return {e["name"]["display"]: e["state"] for e in listing}

    def apply(self, scope, paths, as_json=True):
        selection = os.path.join(self.home, "selection.json")
        with open(selection, "w") as f:
            json.dump(paths, f)
        return self.call("apply", selection, "--path", scope, "--yes", as_json=as_json)


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, condition, what):
        print(("ok   " if condition else "FAIL ") + what)
        if not condition:
            self.failures.append(what)

    def near(self, got, want, slack, what):
        self.expect(abs(got - want) <= slack, f"{what}: {got} bytes, expected {want} ± {slack}")


def fedora_layout(work, engine, checks):
    """Subvolumes root and home mounted at M and M/home, as Fedora installs them, on a compressing mount."""
    disk = Disk(work, "fedora")
    try:
        top, m = os.path.join(work, "fedora-top"), os.path.join(work, "M")
        disk.mount(top)
        run("btrfs", "subvolume", "create", os.path.join(top, "root"))
        run("btrfs", "subvolume", "create", os.path.join(top, "home"))
        disk.unmount(top)
        disk.mount(m, "-o", "subvol=root,compress=zstd")
        disk.mount(os.path.join(m, "home"), "-o", "subvol=home")
        write_random(os.path.join(m, "usr/lib/data.bin"), 80 * MiB)
        write_random(os.path.join(m, "home/ann/Videos/film.bin"), 70 * MiB)
        # A nested subvolume that is no mount point (container storage).
        os.makedirs(os.path.join(m, "var/lib"))
        run("btrfs", "subvolume", "create", os.path.join(m, "var/lib/machines"))
        write_random(os.path.join(m, "var/lib/machines/image.raw"), 40 * MiB)
        # A read-only snapshot of the root, as snapper keeps them.
        os.makedirs(os.path.join(m, ".snapshots/1"))
        run("btrfs", "subvolume", "snapshot", "-r", m, os.path.join(m, ".snapshots/1/snapshot"))
        # The same home mounted a second time, a folder of it bound elsewhere, and another file system.
        disk.mount(os.path.join(m, "mnt/again"), "-o", "subvol=home")
        disk.mount(os.path.join(m, "srv/videos"), "--bind", source=os.path.join(m, "home/ann/Videos"))
        disk.mount(os.path.join(m, "media/stick"), "-o", "size=16m", source="none", fstype="tmpfs")
        write_random(os.path.join(m, "media/stick/photo.jpg"), 4 * MiB)
        before_log = free_bytes(m)
        write_log(os.path.join(m, "var/log/big.log"), 100 * MiB)
        log_took = before_log - free_bytes(m)
        os.sync()

        # 1, 2: every subvolume of the file system once; the snapshot, the second mount, the bound
        # folder and the other file system stay out.
        want = du(m) + du(os.path.join(m, "home")) + du(os.path.join(m, "var/lib/machines"))
        report = engine.scan(m)
        checks.near(report["metrics"]["allocated_bytes"], want, 1 * MiB,
                    "a scan of M counts the root, /home and the nested subvolume once each")
        checks.expect(engine.states(m, m).get("home") == "read", "home/ is walked, not excluded")
        checks.expect(engine.states(os.path.join(m, "mnt"), m).get("again") == "excluded",
                      "the second mount of home is left out")
        checks.expect(engine.states(os.path.join(m, "srv"), m).get("videos") == "excluded",
                      "a bind mount of a folder is left out")
        checks.expect(engine.states(os.path.join(m, "media"), m).get("stick") == "excluded",
                      "another file system is left out")
        nested = engine.scan(os.path.join(m, "var/lib"))
        checks.near(nested["metrics"]["allocated_bytes"], du(os.path.join(m, "var/lib")) +
                    du(os.path.join(m, "var/lib/machines")), 1 * MiB,
                    "a scan of the parent of a nested subvolume counts what it holds")

        # 3: the snapshot's files are neither walked nor offered.
        report = engine.scan(m)
        details = report.get("coverage_details", {})
        checks.expect(details.get("snapshots") is True, "the report says the disk has snapshots")
        checks.expect(engine.states(os.path.join(m, ".snapshots/1"), m).get("snapshot") == "excluded",
                      "the read-only snapshot is left out")
        hits = engine.call("search", "data.bin", "--path", m)["results"]["items"]
        checks.expect([h["path"]["display"] for h in hits] == [os.path.join(m, "usr/lib/data.bin")],
                      "search finds the file once, not its snapshot's copy")
        folder = [h for h in engine.call("search", "snapshot", "--path", m)["results"]["items"]
                  if h["path"]["display"].endswith("/1/snapshot")]
        checks.expect(len(folder) == 1 and folder[0]["selectable"] is False, "the snapshot cannot be ticked")
        _, exclusive, _ = btrfs_du(os.path.join(m, "usr/lib/data.bin"))
        checks.expect(exclusive == 0, "btrfs agrees: the snapshot shares data.bin's extents")

        # 4: compressed sizes are counted before compression, and the report says so.
        checks.expect(details.get("compressed") is True, "the report says the files are compressed")
        log = [i for i in engine.call("large", "--path", m, "--limit", "0")["results"]["items"]
               if i["path"]["display"].endswith("big.log")]
        checks.expect(len(log) == 1 and log[0]["allocated_bytes"] >= 100 * MiB,
                      "the log is counted at its size before compression")
        checks.expect(log_took < 20 * MiB, f"statvfs: the log took {log_took} bytes of the disk")
        text = engine.call("report", "--path", m, as_json=False)
        checks.expect("Files on this disk are compressed; sizes are before compression." in text,
                      "the terminal's report says the sizes are before compression")

        # 5: a deletion the snapshot holds says that the disk gained much less; one it does not, does not.
        said = engine.apply(m, [os.path.join(m, "usr/lib/data.bin")], as_json=False)
        checks.expect("The disk gained only" in said and "snapshots, other copies or open files" in said,
                      f"deleting a file the snapshot holds says so: {said!r}")
        film = os.path.join(m, "home/ann/Videos/film.bin")
        before = free_bytes(m)
        answer = engine.apply(m, [film])
        gained = answer["results"].get("disk_gained_bytes", -1)
        checks.near(gained, free_bytes(m) - before, 2 * MiB, "disk_gained_bytes is what statvfs shows")
        checks.expect(gained >= 60 * MiB, f"deleting a file nothing else holds gains its size ({gained})")
    finally:
        disk.close()


def opensuse_layout(work, engine, checks):
    """One btrfs mounted whole, with nested subvolumes and reflinked copies, without compression."""
    disk = Disk(work, "opensuse")
    try:
        n = os.path.join(work, "N")
        disk.mount(n)
        os.makedirs(os.path.join(n, "var/lib"))
        run("btrfs", "subvolume", "create", os.path.join(n, "var/lib/containers"))
        write_random(os.path.join(n, "var/lib/containers/layer.tar"), 30 * MiB)
        write_random(os.path.join(n, "iso/a.iso"), 64 * MiB)
        for copy in ("b.iso", "c.iso"):
            run("cp", "--reflink=always", os.path.join(n, "iso/a.iso"), os.path.join(n, "iso", copy))
        write_random(os.path.join(n, "plain.bin"), 10 * MiB)
        os.sync()

        report = engine.scan(n)
        checks.near(report["metrics"]["allocated_bytes"], du(n) + du(os.path.join(n, "var/lib/containers")),
                    1 * MiB, "a scan of N counts its nested subvolume")
        details = report.get("coverage_details", {})
        checks.expect("compressed" not in details and "snapshots" not in details,
                      "without compression or snapshots the report says neither")

        # 6: copies sharing their extents free nothing, in Large Files and Search as in duplicates.
        total, exclusive, shared = btrfs_du(os.path.join(n, "iso"))
        checks.expect(exclusive == 0 and shared > 0, "btrfs agrees: the three copies share their extents")
        items = {i["path"]["display"]: i for i in engine.call("large", "--path", n, "--limit", "0")["results"]["items"]}
        checks.expect(all(items[os.path.join(n, "iso", c)].get("shares_storage") is True
                          for c in ("a.iso", "b.iso", "c.iso")), "large marks each copy as sharing its storage")
        checks.expect("shares_storage" not in items[os.path.join(n, "plain.bin")],
                      "large does not mark a file of its own")
        hits = engine.call("search", "iso", "--path", n)["results"]["items"]
        checks.expect(all(h.get("shares_storage") is True for h in hits if h["type"] == "file"),
                      "search marks each copy as sharing its storage")
        dups = engine.call("duplicates", "--min-size", "1", "--path", n)["results"]
        checks.expect(dups.get("reclaimable_bytes", dups.get("total", {}).get("reclaimable_bytes")) == 0,
                      "duplicates: nothing to reclaim")

        # 5: deleting two copies gives the disk nothing back.
        before = free_bytes(n)
        answer = engine.apply(n, [os.path.join(n, "iso/b.iso"), os.path.join(n, "iso/c.iso")])
        gained = answer["results"].get("disk_gained_bytes", -1)
        checks.expect(answer["results"]["freed_bytes"] >= 128 * MiB, "two copies of 64 MiB were deleted")
        checks.near(gained, free_bytes(n) - before, 2 * MiB, "disk_gained_bytes is what statvfs shows")
        checks.expect(gained < 32 * MiB, f"the disk gained little ({gained})")
    finally:
        disk.close()


def main():
    global ENGINE
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    ENGINE = parser.parse_args().engine
    reason = missing()
    if reason:
        print(f"SKIP: {reason}")
        return SKIP
    # A stopped run still unmounts and detaches what it made.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    work = tempfile.mkdtemp(prefix="sorvik-btrfs-")
    checks = Checks()
    try:
        engine = Engine(work)
        fedora_layout(work, engine, checks)
        opensuse_layout(work, engine, checks)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{len(checks.failures)} failed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
