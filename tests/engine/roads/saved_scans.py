#!/usr/bin/env python3
"""Saved scans changed or crafted by another program, run against the built engine: a scan cut short or
rewritten in place while `serve` is in the middle of a search answer, and checksum-valid files whose
contents would make a reader recurse, walk for ever or allocate what the file does not hold. The engine
must stay alive, answer the running search from what it read, answer the next request from the file as
it is now, and refuse each crafted file as a damaged scan quickly and within a small amount of memory."""

import argparse
import ctypes
import fcntl
import json
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

ENGINE = None
FILES = 5000  # a search answer of about 1.6 MB: far more than a pipe holds
CRAFTED_LIMIT_S = 30  # generous under load; a spin or a 2 GiB read takes far longer
# Refusing a file may hold a few MiB more than answering from the sound scan does (a sanitizer build
# starts near 100 MiB); reading a claimed section would hold GiBs.
CRAFTED_EXTRA_KIB = 64 * 1024

_xxh3 = ctypes.CDLL("libxxhash.so.0").XXH3_64bits
_xxh3.restype = ctypes.c_uint64
_xxh3.argtypes = [ctypes.c_char_p, ctypes.c_size_t]


def xxh3(data):
    return _xxh3(bytes(data), len(data))


# The saved scan's header (little endian): magic, version, header size, node, folder and device counts,
# the packed section's size, the byte widths of the columns' block bases and of the restarts, reserved bytes,
# section sizes, body and header checksums.
HEADER = struct.Struct("<8sIIQQQQ8B8xQQQQQQ")
COLUMNS = 7
DIRECTORY = 8 * COLUMNS  # per block of 64 entries
FOLDER_RECORD = struct.Struct("<IIQQQ")
BLOCK = 4 << 20


def header(data):
    v = HEADER.unpack_from(data)
    return {"nodes": v[3], "folders": v[4], "devices": v[5], "packed": v[6], "widths": v[7:15], "names": v[15],
            "root": v[16], "report": v[17], "total": v[18]}


def put_header(data, **sizes):
    v = list(HEADER.unpack_from(data))
    for i, key in ((15, "names"), (16, "root"), (17, "report"), (18, "total")):
        v[i] = sizes.get(key, v[i])
    data[:HEADER.size] = HEADER.pack(*v)


def padded(n):
    return ((n + 7) & ~7) + 8


def sections(h):
    """Where the folder records, the root and the report start."""
    n = h["nodes"]
    blocks = (n + 63) // 64
    at = HEADER.size + padded(blocks * DIRECTORY) + padded(n) + sum(padded(blocks * h["widths"][c]) for c in range(COLUMNS))
    at += padded(h["packed"]) + padded(h["names"]) + padded((n + 15) // 16 * h["widths"][COLUMNS])
    at += padded(blocks * 8) + padded(blocks * 4)
    folders = at
    at += padded(h["folders"] * FOLDER_RECORD.size) + padded(h["devices"] * 8) + padded(16)
    return {"folders": folders, "root": at, "report": at + padded(h["root"])}


def seal(data, body=True):
    """The checksums the engine checks, written over the old ones."""
    if body:
        blocks = b"".join(struct.pack("<Q", xxh3(data[at:at + BLOCK]))
                          for at in range(HEADER.size, max(len(data), HEADER.size + 1), BLOCK))
        struct.pack_into("<Q", data, HEADER.size - 16, xxh3(blocks))
    struct.pack_into("<Q", data, HEADER.size - 8, 0)
    struct.pack_into("<Q", data, HEADER.size - 8, xxh3(data[:HEADER.size]))


class Home:
    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="sorvik-scans-")
        self.data = os.path.join(self.home, "data")
        self.env = dict(os.environ, HOME=self.home, SORVIK_DATA_DIR=self.data)
        self.failures = []

    def folder(self, name):
        return os.path.realpath(os.path.join(self.home, name))

    def index(self, root):
        return os.path.join(self.data, "scans", "path-%016x.idx" % xxh3(root.encode()))

    def scan(self, root):
        done = subprocess.run([ENGINE, "scan", "--path", root, "--json"], env=self.env, capture_output=True, text=True,
                              timeout=300, stdin=subprocess.DEVNULL)
        if done.returncode != 0:
            raise AssertionError(f"scan of {root} exited {done.returncode}: {done.stdout[-300:]} {done.stderr}")
        with open(self.index(root), "rb") as f:
            return bytearray(f.read())

    def install(self, root, data):
        """As the engine saves a scan: a new file renamed into place."""
        path = self.index(root)
        with open(path + ".new", "wb") as f:
            f.write(data)
        os.replace(path + ".new", path)

    def expect(self, condition, what):
        if not condition:
            self.failures.append(what)
        return condition


class Serve:
    """`sorvik serve` on pipes; the test reads its answers only when it chooses to."""

    def __init__(self, home):
        self.process = subprocess.Popen([ENGINE, "serve"], env=home.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.buffer = b""
        self.answers = {}  # final lines by request id, as they come in any order

    def send(self, request_id, *args):
        try:
            self.process.stdin.write((json.dumps({"id": request_id, "args": list(args)}) + "\n").encode())
            self.process.stdin.flush()
        except BrokenPipeError:
            pass  # the engine has ended: no answer will come, which the caller checks

    def wait_for_full_pipe(self, limit=60):
        """True once the answer fills the pipe: the engine is blocked in the middle of writing it."""
        deadline = time.monotonic() + limit
        waiting = ctypes.c_int()
        while time.monotonic() < deadline:
            fcntl.ioctl(self.process.stdout.fileno(), termios.FIONREAD, waiting)
            if waiting.value >= 60 * 1024:
                return True
            select.select([], [], [], 0.01)
        return False

    def final(self, request_id, limit=120):
        """The final line for a request, or None when the engine ended or stayed silent."""
        deadline = time.monotonic() + limit
        fd = self.process.stdout.fileno()
        while time.monotonic() < deadline:
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                answer = json.loads(line)
                if "status" in answer:
                    self.answers[answer.get("id")] = answer
            if request_id in self.answers:
                return self.answers.pop(request_id)
            if not select.select([fd], [], [], 1)[0]:
                continue
            chunk = os.read(fd, 1 << 20)
            if not chunk:
                return None
            self.buffer += chunk
        return None

    def finish(self, limit=60):
        """Ends the input; the exit status, or None when the engine did not end."""
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass
        deadline = time.monotonic() + limit
        fd = self.process.stdout.fileno()
        while time.monotonic() < deadline:
            if select.select([fd], [], [], 1)[0] and not os.read(fd, 1 << 20):
                break
        try:
            return self.process.wait(timeout=max(0.1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


def found(answer):
    if answer is None or answer.get("status") != "ok":
        return None
    return answer["results"]["total"]["count"]


def damaged(answer):
    return answer is not None and answer.get("status") == "failed" and answer["errors"][0]["code"] == "scan_damaged"


def said(answer):
    if answer is None:
        return "no answer"
    if answer.get("status") == "ok":
        return f"ok, {found(answer)} found"
    return f"{answer.get('status')} {answer['errors'][0]['code'] if answer.get('errors') else ''}"


def brief(answer):
    return "no answer" if answer is None else json.dumps(answer)[:300]


def changed_during_search(home):
    """A scan changed in place while serve writes a search answer from it."""
    root = home.folder("tree")
    for i in range(FILES):
        folder = os.path.join(root, f"folder-{i % 50:02d}")
        os.makedirs(folder, exist_ok=True)
        open(os.path.join(folder, f"match-{i:05d}"), "w").close()
    matching = home.scan(root)
    for folder in os.listdir(root):
        for name in os.listdir(os.path.join(root, folder)):
            os.rename(os.path.join(root, folder, name), os.path.join(root, folder, "other" + name[5:]))
    other = home.scan(root)
    search = ["search", "match", "--no-save", "--limit", "0", "--path", root]

    def rewrite(path):
        # As cp onto an existing file or rsync --inplace do: the same file, emptied and written again.
        with open(path, "wb") as f:
            f.write(other)

    roads = [
        ("cut short in place", lambda path: os.truncate(path, 4096), damaged),
        ("rewritten in place with another scan", rewrite, lambda answer: found(answer) == 0),
    ]
    for what, change, next_holds in roads:
        home.install(root, matching)
        serve = Serve(home)
        serve.send(1, *search)
        if not home.expect(serve.wait_for_full_pipe(), f"{what}: the search answer never filled the pipe"):
            serve.finish()
            continue
        change(home.index(root))
        during = serve.final(1)
        # Every item as the search read it at the start, none from the changed file.
        items = during["results"]["items"] if found(during) is not None else []
        home.expect(found(during) == FILES and len(items) == FILES and
                    all(item["name"]["display"].startswith("match-") for item in items),
                    f"{what}: the running search: {brief(during)}")
        serve.send(2, *search)
        after = serve.final(2)
        home.expect(next_holds(after), f"{what}: the next search: {brief(after)}")
        status = serve.finish()
        home.expect(status == 0, f"{what}: serve ended with {status}")
        print(f"  {what}: running search found {found(during)} of {FILES}; next search: {said(after)}; "
              f"serve exit {status}")


def run_measured(home, args, cwd):
    """Runs the engine; its exit status (negative: a signal), its answer, seconds and peak KiB."""
    with tempfile.TemporaryFile() as out:
        started = time.monotonic()
        process = subprocess.Popen([ENGINE, *args, "--json"], env=home.env, cwd=cwd, stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=subprocess.DEVNULL)
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() - started > CRAFTED_LIMIT_S:
                process.kill()
                pid, status, usage = os.wait4(process.pid, 0)
                break
            select.select([], [], [], 0.01)
        process.returncode = os.waitstatus_to_exitcode(status)
        seconds = time.monotonic() - started
        out.seek(0)
        text = out.read().decode(errors="replace").strip().splitlines()
    answer = json.loads(text[-1]) if text else None
    return process.returncode, answer, seconds, usage.ru_maxrss


def crafted(home):
    """Checksum-valid files that the tree, report and size checks must refuse."""
    root = home.folder("chain")
    os.makedirs(os.path.join(root, *["d"] * 40))
    whole = home.scan(root)
    h = header(whole)
    at = sections(h)
    assert h["folders"] == h["nodes"], "every entry of the chain is a folder, so a folder's rank is its id"

    def nested_ranges():
        # Every folder's children run to the end of the index: each entry lies in the range of every
        # folder above it, so a walk down the tree meets it again and again.
        data = bytearray(whole)
        for rank in range(h["folders"] - 1):
            record = list(FOLDER_RECORD.unpack_from(data, at["folders"] + rank * FOLDER_RECORD.size))
            record[0], record[1] = rank + 1, h["nodes"] - 1 - rank
            FOLDER_RECORD.pack_into(data, at["folders"] + rank * FOLDER_RECORD.size, *record)
        seal(data)
        return data

    def deep_report():
        report = bytes(whole[at["report"]:])
        report = report[:1] + b'"deep":' + b"[" * 100000 + b"]" * 100000 + b"," + report[1:]
        data = whole[:at["report"]] + bytearray(report)
        put_header(data, report=len(report), total=len(data))
        seal(data)
        return data

    def huge_root():
        # Only the header and what comes before the root, in a sparse file as long as the header claims.
        claim = 2 << 30
        data = bytearray(whole[:at["root"]])
        put_header(data, root=claim, total=h["total"] - padded(h["root"]) + padded(claim))
        seal(data, body=False)
        return data, h["total"] - padded(h["root"]) + padded(claim)

    cases = [("child ranges nested into each other", nested_ranges(), None),
             ("a report nested 100,000 deep", deep_report(), None),
             ("a header claiming a 2 GiB root section", *huge_root())]
    scoped = ["--path", root]
    commands = [["report"], ["ls", root], ["breakdown"], ["large"], ["large", "--folders"],
                ["search", "d", "--no-save"],
                ["search", "--under", os.path.join(root, "d"), "--no-save"], ["duplicates"]]
    # The same commands on the sound scan, still installed: what the engine holds anyway.
    sound_kib = max(run_measured(home, args + scoped, root)[3] for args in commands)
    limit_kib = sound_kib + CRAFTED_EXTRA_KIB
    for what, data, length in cases:
        home.install(root, data)
        if length:
            os.truncate(home.index(root), length)
        slowest, largest, refused = 0.0, 0, 0
        for args in commands:
            status, answer, seconds, kib = run_measured(home, args + scoped, root)
            slowest, largest = max(slowest, seconds), max(largest, kib)
            refused += home.expect(status in (0, 1) and damaged(answer),
                                   f"{what}: {' '.join(args)} exited {status}: {brief(answer)}")
            home.expect(seconds < CRAFTED_LIMIT_S, f"{what}: {args[0]} ran {seconds:.1f} s")
            home.expect(kib < limit_kib, f"{what}: {args[0]} grew to {kib} KiB (the sound scan: {sound_kib} KiB)")
        # Without a scope a query looks at the root of every saved scan.
        status, answer, seconds, kib = run_measured(home, ["large"], root)
        home.expect(status in (0, 1) and seconds < CRAFTED_LIMIT_S and kib < limit_kib,
                    f"{what}: large without a scope exited {status} after {seconds:.1f} s at {kib} KiB")
        slowest, largest = max(slowest, seconds), max(largest, kib)

        serve = Serve(home)
        for request_id, args in enumerate([["report"], ["report"], ["breakdown"], commands[-2]], 1):
            serve.send(request_id, *args, *scoped)
        answers = [serve.final(request_id) for request_id in range(1, 5)]
        home.expect(all(damaged(a) for a in answers), f"{what}: serve: {[brief(a)[:120] for a in answers]}")
        status = serve.finish()
        home.expect(status == 0, f"{what}: serve ended with {status} after its input ended")
        print(f"  {what}: {refused} of {len(commands)} commands refused, slowest {slowest:.2f} s, "
              f"peak {largest // 1024} MiB (sound scan {sound_kib // 1024} MiB); serve answered {sum(map(damaged, answers))} of 4 as damaged, exit {status}")
        os.remove(home.index(root))


def main():
    global ENGINE
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    ENGINE = os.path.abspath(parser.parse_args().engine)
    ok = True
    for road in (changed_during_search, crafted):
        home = Home()
        try:
            road(home)
        finally:
            shutil.rmtree(home.home, ignore_errors=True)
        for failure in home.failures:
            print(f"FAIL {road.__name__}: {failure}")
        print(f"{'ok  ' if not home.failures else 'FAIL'} {road.__name__}")
        ok = ok and not home.failures
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
