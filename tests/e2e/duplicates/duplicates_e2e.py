#!/usr/bin/python3
"""The Duplicates page end to end: the real app and its engine on an X server and a session bus of
their own, in a home holding three copies of one file with three modification times. Driven the way a
person would (pointer clicks on what assistive technologies report, the keys in an open menu): open
Duplicates, Find Duplicates, Select › Keep Newest, delete and confirm. Then the two older copies are gone, the newest is kept,
nothing else in the home changed, and the page has searched the new scan again."""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from xdisplay import APP_FOLDERS, app_environment, save_png, start_xvfb, stop, wait_for, walk  # noqa: E402

from Xlib import X, XK  # noqa: E402
from Xlib import display as xlib_display  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

START_LIMIT = 60.0  # a cold start of the app, its engine, the launch scan and the accessibility bus
STEP_LIMIT = 30.0  # one action's effect, a search or a deletion with its rescan included

COPIES = {  # relative path: modification time
    "Pictures/2020/photo.jpg": 1_577_880_000,  # 2020
    "Downloads/photo.jpg": 1_641_000_000,  # 2022
    "Backup/photo.jpg": 1_704_000_000,  # 2024, the newest
}
OTHER = "Documents/notes.txt"


class App:
    """The running app as assistive technologies see it, and the pointer that clicks in it."""

    def __init__(self, pyatspi, pid, display):
        self.pyatspi = pyatspi
        self.pid = pid
        self.display = xlib_display.Display(display)

    def root(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:
                continue
        return None

    def find(self, name, role=None, enabled=False, prefix=False):
        app = self.root()
        if app is None:
            return None
        app.clearCache()
        for node in walk(app):
            try:
                text = node.name or ""
                if not (text.startswith(name) if prefix else text == name):
                    continue
                if role is not None and node.getRoleName() != role:
                    continue
                states = node.getState()
                if not states.contains(self.pyatspi.STATE_SHOWING):
                    continue
                if enabled and not states.contains(self.pyatspi.STATE_ENABLED):
                    continue
                return node
            except Exception:
                continue
        return None

    def describe(self):
        """What the app shows, one node a line, for a failure's report."""
        app = self.root()
        lines = []
        for node in walk(app):
            try:
                box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
                shown = "" if node.getState().contains(self.pyatspi.STATE_SHOWING) else " (hidden)"
                lines.append(f"{node.getRoleName()}: {node.name!r} at {box.x},{box.y} {box.width}x{box.height}{shown}")
            except Exception:
                continue
        return "\n".join(lines)

    def click(self, node):
        box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        x, y = box.x + box.width // 2, box.y + box.height // 2
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        self.display.sync()
        time.sleep(0.05)  # the pointer's move reaches the window before its press
        xtest.fake_input(self.display, X.ButtonPress, 1)
        xtest.fake_input(self.display, X.ButtonRelease, 1)
        self.display.sync()

    def click_when_ready(self, what, name, role=None, prefix=False, limit=STEP_LIMIT):
        node = wait_for(what, limit, lambda: self.find(name, role, enabled=True, prefix=prefix))
        self.click(node)
        return node

    def key(self, name):
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        xtest.fake_input(self.display, X.KeyPress, code)
        xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.sync()

    def choose(self, button, position, limit=STEP_LIMIT):
        """Opens the menu of a button and picks its entry at position (from 1) with the keyboard. An open
        popup menu is not on the accessibility bus, but its button stays pressed while it shows; a click
        that lands while the page is still being laid out is lost, so the button is clicked again."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            node = self.click_when_ready(f"the {button} button", button, "push button",
                                         limit=deadline - time.monotonic())
            try:
                wait_for(f"the {button} menu", 10.0, lambda: node.getState().contains(self.pyatspi.STATE_PRESSED))
            except SystemExit:
                continue
            for _ in range(position):
                self.key("Down")
            self.key("Return")
            return
        raise SystemExit(f"the {button} menu did not open")


def make_home(root):
    home = os.path.join(root, "home")
    content = os.urandom(2_500_000)  # over the 1 MB the search starts at
    for relative, mtime in COPIES.items():
        path = os.path.join(home, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
        os.utime(path, (mtime, mtime))
    other = os.path.join(home, OTHER)
    os.makedirs(os.path.dirname(other), exist_ok=True)
    with open(other, "w") as f:
        f.write("not a copy\n")
    return home


def environment(root, home, display):
    folders = {name: os.path.join(root, name) for name in APP_FOLDERS}
    for path in folders.values():
        os.makedirs(path, mode=0o700, exist_ok=True)
    preferences = os.path.join(folders["config"], "com.qetra.DiskSorvik")
    os.makedirs(preferences, mode=0o700, exist_ok=True)
    # The home folder rather than the whole drive; no background monitor, which would outlive the app.
    with open(os.path.join(preferences, "com.qetra.DiskSorvik.json"), "w") as f:
        json.dump({"DiskSorvikScope": home, "DiskSorvikMonitorOff": True}, f)
    return app_environment(folders, home, display)


def files_in(home):
    found = set()
    for folder, _, names in os.walk(home):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), home))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--screenshot", required=True)
    args = parser.parse_args()

    old_umask = os.umask(0o022)
    root = tempfile.mkdtemp(prefix="duplicates-e2e-")
    home = make_home(root)
    before = files_in(home)
    fbdir = os.path.join(root, "fb")
    os.makedirs(fbdir)
    server, display = start_xvfb(fbdir, "1280x800")
    log = open(os.path.join(root, "app.log"), "w+")
    app_process = subprocess.Popen([args.app], env=environment(root, home, display), stdout=subprocess.DEVNULL,
                                   stderr=log)
    os.environ["DISPLAY"] = display
    try:
        import pyatspi

        app = App(pyatspi, app_process.pid, display)
        wait_for("the app on the accessibility bus", START_LIMIT, lambda: app.root())
        app.click_when_ready("the Duplicates row", "Duplicates", limit=START_LIMIT)
        # Enabled once the engine is ready and the launch scan of the home has ended.
        app.click_when_ready("Find Duplicates", "Find Duplicates", "push button", limit=START_LIMIT)
        app.choose("Select", 1)  # Keep Newest
        app.click_when_ready("the delete button for two copies", "Delete 2 Copies", "push button", prefix=True)
        app.click_when_ready("the alert's Delete", "Delete", "push button")

        gone = [p for p in COPIES if p != "Backup/photo.jpg"]
        wait_for("the two older copies to go", STEP_LIMIT,
                 lambda: not any(os.path.exists(os.path.join(home, p)) for p in gone))
        left = files_in(home)
        if left != before - set(gone):
            raise SystemExit(f"the home holds {sorted(left)}, expected {sorted(before - set(gone))}")
        print("deleted:", ", ".join(gone), "| kept:", "Backup/photo.jpg")

        # The deletion's rescan brings a new scan, which the page searches again: no copies are left.
        wait_for("the page's new search", STEP_LIMIT, lambda: app.find("No Duplicates"))
        print("the page reloaded: No Duplicates")
        save_png(fbdir, args.screenshot)
    except BaseException:
        log.seek(0)
        sys.stderr.write(log.read())
        try:
            sys.stderr.write(app.describe() + "\n")
            save_png(fbdir, args.screenshot)
            sys.stderr.write(f"the screen as it was: {args.screenshot}\n")
        except Exception:
            pass
        raise
    finally:
        stop(app_process)
        stop(server)
        log.close()
        os.umask(old_umask)
        subprocess.run(["rm", "-rf", root])


if __name__ == "__main__":
    sys.exit(main())
