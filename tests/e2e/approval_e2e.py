#!/usr/bin/python3
"""Approving a deletion end to end: the real app on an X server of its own, with its window and a home of
its own, and the real engine run the way a terminal runs it, asking to clean two caches of that home. The
test reads and presses the approval panel the way assistive technologies do: it leaves exactly one row
ticked and presses Delete. Only that cache is gone, the panel shows how it went, and the engine exits 0."""

import argparse
import os
import signal
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../support"))
from accessible import AccessibleApp  # noqa: E402
from fixture_home import FixtureHome  # noqa: E402
from xdisplay import own_accessibility_bus, start_xvfb, wait_for  # noqa: E402

PATIENCE = 60.0  # seconds for anything the app or the engine does here


class LogReader:
    """Collects a program's standard error lines on a thread of their own."""

    def __init__(self, stream):
        self.lines = []
        self._lock = threading.Lock()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for raw in stream:
            with self._lock:
                self.lines.append(raw.decode(errors="replace").rstrip("\n"))

    def has(self, text):
        with self._lock:
            return any(text in line for line in self.lines)

    def text(self):
        with self._lock:
            return "\n".join(self.lines)


def fnv1a(text):
    value = 0xCBF29CE484222325
    for byte in text.encode():
        value = ((value ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return value


def tick_box(panel, start):
    return panel.find_where(lambda name, node: name.startswith(start) and node.getRoleName() == "check box")


def enabled_button(panel, start):
    return panel.find_where(lambda name, node: name.startswith(start) and node.getRoleName() == "push button"
                            and node.getState().contains(panel.pyatspi.STATE_SENSITIVE))


def outcome(panel):
    return panel.find_where(lambda name, node: name.startswith("Freed "))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--engine", required=True)
    args = parser.parse_args()

    # The caches sit where their programs keep them, so the engine knows them for safe caches.
    home = FixtureHome("approval-e2e-", home=None, usual_places=True)
    root = home.root
    pip = home.path(".cache/pip")
    npm = home.path(".npm/_cacache")
    home.write(os.path.join(pip, "wheels/numpy.whl"), data=os.urandom(300_000))
    home.write(os.path.join(npm, "index-v5/ab/cd"), data=os.urandom(200_000))
    home.write("Documents/notes.txt", data=os.urandom(4_000))
    # The launch scan looks at the small Documents folder rather than the whole drive.
    home.prefer({"DiskSorvikScope": home.path("Documents")})
    env = home.environment()

    # The engine deletes only what a saved scan showed.
    subprocess.run([args.engine, "scan", "--path", root], env=env, check=True, stdout=subprocess.DEVNULL,
                   timeout=PATIENCE)

    server, display = start_xvfb(home["fb"])
    own_accessibility_bus(env["XDG_RUNTIME_DIR"])
    os.environ["DISPLAY"] = display
    app_env = home.environment(display)
    app = subprocess.Popen([args.app], env=app_env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    log = LogReader(app.stderr)
    engine = None
    try:
        import pyatspi

        wait_for("the app to answer approvals", PATIENCE, lambda: log.has("Approval requests are answered."))
        # As typed into a terminal: no --yes, so the engine asks the app.
        engine = subprocess.Popen([args.engine, "clean", pip, npm], env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
        panel = AccessibleApp(pyatspi, app, limit=PATIENCE)
        header = wait_for("the approval panel", PATIENCE, lambda: tick_box(panel, "Select all in Safe to delete"))
        rows = wait_for("both caches in the panel", PATIENCE,
                        lambda: (lambda a, b: (a, b) if a and b else None)(tick_box(panel, "pip, "),
                                                                           tick_box(panel, "_cacache, ")))
        print("panel rows:", rows[0].name, "|", rows[1].name)
        if not (panel.checked(rows[0]) and panel.checked(rows[1])):
            raise SystemExit("the engine's safe caches should start ticked")

        # Untick the section, then tick the pip cache alone.
        panel.act(header)
        wait_for("both rows unticked", PATIENCE, lambda: not panel.checked(tick_box(panel, "pip, "))
                 and not panel.checked(tick_box(panel, "_cacache, ")))
        panel.act(tick_box(panel, "pip, "))
        wait_for("the pip row ticked", PATIENCE, lambda: panel.checked(tick_box(panel, "pip, ")))
        delete = wait_for("an armed Delete 1 Item button", PATIENCE, lambda: enabled_button(panel, "Delete 1 Item"))
        print("pressing:", delete.name)
        panel.act(delete)

        freed = wait_for("the outcome on the panel", PATIENCE, lambda: outcome(panel))
        print("outcome:", freed.name)
        out, err = engine.communicate(timeout=PATIENCE)
        if engine.returncode != 0:
            raise SystemExit(f"the engine exited {engine.returncode}: {err.decode()}")
        if os.path.exists(pip):
            raise SystemExit("the ticked pip cache is still there")
        for kept in (npm, os.path.join(npm, "index-v5/ab/cd"), os.path.join(root, "Documents/notes.txt")):
            if not os.path.exists(kept):
                raise SystemExit(f"{kept} was deleted although it was not ticked")
        wait_for("the panel to close after its outcome", PATIENCE,
                 lambda: outcome(panel) is None)

        socket = os.path.join(env["XDG_RUNTIME_DIR"], "sorvik-%016x.sock" % fnv1a(env["SORVIK_DATA_DIR"]))
        if not os.path.exists(socket):
            raise SystemExit(f"no approval socket at {socket}")
        app.send_signal(signal.SIGTERM)
        if app.wait(PATIENCE) != 0:
            raise SystemExit(f"the app exited {app.returncode}")
        if os.path.exists(socket):
            raise SystemExit("the approval socket outlived the app")
        print("ok")
    except BaseException:
        print(log.text(), file=sys.stderr)
        raise
    finally:
        for process in (engine, app):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait(10)
        server.terminate()
        server.wait(10)
        home.remove()


if __name__ == "__main__":
    sys.exit(main())
