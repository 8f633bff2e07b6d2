"""What the end-to-end tests that drive a program on a desktop of their own share: an X server of its
own, a walk over what assistive technologies see, and waiting on a condition with a time limit."""

import os
import select
import subprocess
import time


def start_xvfb(fbdir, screen="1024x768x24"):
    """An X server on a display number it picks itself; its screen is mirrored into fbdir."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                               "-nolisten", "tcp", "-fbdir", fbdir], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            server.kill()
            raise SystemExit("Xvfb did not report a display")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def walk(node, depth=0):
    """The node and everything below it in the accessibility tree, depth first."""
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def wait_for(what, limit, check):
    """Polls check until it gives something true, which it returns; fails the test after limit seconds."""
    deadline = time.monotonic() + limit
    last = None
    while time.monotonic() < deadline:
        last = check()
        if last:
            return last
        time.sleep(0.1)
    raise SystemExit(f"timed out waiting for {what}; last seen: {last}")
