#!/usr/bin/python3
"""The folder browser end to end: the real app and engine in a home of their own, on their own X server and
session bus. The app scans a folder at launch; its report opens the folder browser at that folder. The test
double-clicks a subfolder's row where the accessibility bus says it is, sees the browser list that folder
(its own files, and its name as the current crumb of the path bar), and presses the root's crumb to go back."""

import argparse
import json
import os
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "optimize"))
from xdisplay import start_xvfb, wait_for  # noqa: E402
from optimize_e2e import App, Desktop  # noqa: E402

START_LIMIT = 90.0  # a cold start of the app, its engine, the accessibility bus and the scan
STEP_LIMIT = 60.0


def make_home(root):
    folders = {name: os.path.join(root, name)
               for name in ("config", "state", "data", "cache", "engine", "container", "runtime", "fb", "home")}
    for path in folders.values():
        os.makedirs(path, mode=0o700)
    scanned = os.path.join(folders["home"], "Documents")
    for relative, size in (("notes.txt", 1200), ("Reports/2024.pdf", 250_000), ("Reports/2025.pdf", 90_000),
                           ("Photos/beach.jpg", 1_300_000)):
        path = os.path.join(scanned, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"x" * size)
    preferences = os.path.join(folders["config"], "com.qetra.DiskSorvik")
    os.makedirs(preferences)
    with open(os.path.join(preferences, "com.qetra.DiskSorvik.json"), "w") as f:
        json.dump({"DiskSorvikScope": scanned, "DiskSorvikMonitorOff": True}, f)
    return folders


def row(app, name):
    """The browser's row of that name, on screen."""
    return app.find(name, "list item") or app.find(name, "table cell")


def double_click(pyatspi, node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 3, extents.y + extents.height // 2, "b1d")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    args = parser.parse_args()

    root = tempfile.mkdtemp(prefix="browser-e2e-")
    folders = make_home(root)
    server, display = start_xvfb(folders["fb"], "1280x900")
    env = dict(os.environ, DISPLAY=display, HOME=folders["home"], XDG_CONFIG_HOME=folders["config"],
               XDG_STATE_HOME=folders["state"], XDG_DATA_HOME=folders["data"], XDG_CACHE_HOME=folders["cache"],
               XDG_RUNTIME_DIR=folders["runtime"], SORVIK_DATA_DIR=folders["engine"],
               SORVIK_GROUP_CONTAINER=folders["container"], QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    for name in ("WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP"):
        env.pop(name, None)
    os.environ["DISPLAY"] = display
    log_path = os.path.join(root, "app.log")
    log = open(log_path, "w")
    process = subprocess.Popen([args.app], env=env, stdout=subprocess.DEVNULL, stderr=log)
    failed = True
    try:
        import pyatspi

        app = App(pyatspi, process)
        desktop = Desktop(display)
        window = wait_for("the app's window", START_LIMIT, lambda: desktop.main_window(process.pid))
        desktop.focus(window)

        reports = wait_for('the row "Reports" of the scanned folder', START_LIMIT, lambda: row(app, "Reports"))
        wait_for('the row "Photos" beside it', STEP_LIMIT, lambda: row(app, "Photos"))
        double_click(pyatspi, reports)
        wait_for('the files of "Reports"', STEP_LIMIT,
                 lambda: row(app, "2024.pdf") is not None and row(app, "2025.pdf") is not None)
        if row(app, "Photos") is not None:
            raise SystemExit('"Reports" is listed, but the rows of its parent are still there')
        wait_for('"Reports" as the current folder of the path bar', STEP_LIMIT,
                 lambda: app.find("Reports", "label"))
        print("opened Reports")

        # The scanned folder's crumb goes back to it.
        app.press("Documents")
        wait_for('the rows of "Documents" again', STEP_LIMIT,
                 lambda: row(app, "Reports") is not None and row(app, "Photos") is not None)
        if row(app, "2024.pdf") is not None:
            raise SystemExit('back at "Documents", the rows of "Reports" are still there')
        print("back at Documents")
        failed = False
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(20)
        except subprocess.TimeoutExpired:
            process.kill()
        log.close()
        if failed:
            with open(log_path) as f:
                sys.stderr.write("---- the app's log ----\n" + f.read())
        server.terminate()
        server.wait(10)
        subprocess.run(["rm", "-rf", root])


if __name__ == "__main__":
    sys.exit(main())
