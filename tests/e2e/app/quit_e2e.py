#!/usr/bin/python3
"""Quitting while a deletion runs, end to end: the real app and engine in a home of their own, on their own X
server and session bus, deleting two of three copies of a file from the Duplicates page while the engine holds
the deletion for a while (a test switch of our engine's test builds).

First run: Ctrl+Q during the deletion keeps the window, with the deletion's progress, until the deletion has
ended; then the app quits by itself. Second run: closing the window during the deletion leaves the app running
without it; a later launch brings the window back with the deletion still shown as running, and the app does
not quit under the user when the deletion ends."""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from accessible import AccessibleApp  # noqa: E402
from fixture_home import FixtureHome  # noqa: E402
from xdisplay import end_run, start_app, wait_for  # noqa: E402

START_LIMIT = 90.0  # a cold start of the app, its engine, the launch scan and the accessibility bus
STEP_LIMIT = 60.0
HOLD_MS = 8000  # how long the engine holds each deletion before it starts deleting

COPIES = {  # relative path: modification time (the newest is kept)
    "Pictures/photo.jpg": 1_577_880_000,
    "Downloads/photo.jpg": 1_641_000_000,
    "Backup/photo.jpg": 1_704_000_000,
}
KEPT = "Backup/photo.jpg"


def deleted(home):
    return not any(os.path.exists(home.path(p)) for p in COPIES if p != KEPT)


def start_deletion(app):
    """Duplicates, Find Duplicates, Select › Keep Newest, delete and confirm; returns once the page shows the
    deletion running (its Stop button)."""
    app.click_when_ready("the Duplicates row", "Duplicates", limit=START_LIMIT)
    app.click_when_ready("Find Duplicates", "Find Duplicates", "push button", limit=START_LIMIT)
    app.choose("Select", 1)  # Keep Newest
    app.click_when_ready("the delete button for two copies", "Delete 2 Copies", "push button", prefix=True)
    app.click_when_ready("the alert's Delete", "Delete", "push button")
    wait_for("the deletion's progress", STEP_LIMIT, lambda: running_shown(app))


def running_shown(app):
    return app.find("Stop", "push button") is not None


def log_has(log_path, text):
    with open(log_path) as f:
        return text in f.read()


def during_a_deletion(args, home, steps, keep=False):
    """Starts the app in home, begins the deletion, and runs steps(app, process, env, log_path); the home goes
    with the run unless it is kept (the accessibility bus started in the first run keeps its socket there)."""
    log_path = os.path.join(home.root, "app.log")
    server, _, env, process, log = start_app(args.app, home, log_path)
    app = None
    failed = True
    try:
        import pyatspi

        app = AccessibleApp(pyatspi, process, limit=STEP_LIMIT)
        wait_for("the app on the accessibility bus", START_LIMIT, lambda: app.root())
        start_deletion(app)
        steps(app, process, env, log_path)
        failed = False
    finally:
        end_run(failed, app, process, log, log_path, server, None if keep and not failed else home.root)


def quit_during_deletion(home):
    """Ctrl+Q while the deletion runs: the window stays with its progress until the deletion ends, then the app
    quits with status 0."""
    def steps(app, process, env, log_path):
        wait_for("the window to take the keyboard", STEP_LIMIT, app.focus_window)
        app.key("Control_L", "q")
        wait_for("the quit to be taken in", STEP_LIMIT, lambda: log_has(log_path, "Quitting once"))

        # Until the copies are gone the window shows, and shows the deletion running.
        wait_for("the deletion's progress after Quit", STEP_LIMIT, lambda: running_shown(app) or deleted(home))
        if deleted(home):
            raise SystemExit(f"the deletion ended before its progress was seen again; hold it longer than {HOLD_MS} ms")
        deadline = time.monotonic() + STEP_LIMIT
        while not deleted(home):
            if time.monotonic() > deadline:
                raise SystemExit("the deletion did not end")
            if process.poll() is not None:
                raise SystemExit(f"the app ended with {process.returncode} before its deletion did")
            if app.input().window_of(process.pid) is None:
                raise SystemExit("the window went away while the deletion ran")
            time.sleep(0.05)
        print("the window stayed with its progress until the deletion ended")
        wait_for("the app to quit once its deletion has ended", STEP_LIMIT, lambda: process.poll() is not None)
        if process.returncode != 0:
            raise SystemExit(f"the app ended with {process.returncode}")
        print("then the app quit")
    return steps


def close_and_relaunch(app_program, home):
    """Closing the window while the deletion runs keeps the app; a later launch shows the deletion running, and
    the app stays once it has ended."""
    def steps(app, process, env, log_path):
        wait_for("the window to close", STEP_LIMIT, lambda: app.input().close_window_of(process.pid))
        wait_for("the window gone", STEP_LIMIT, lambda: app.input().window_of(process.pid) is None)
        if process.poll() is not None or deleted(home):
            raise SystemExit("the app or its deletion ended with the window")

        again = subprocess.run([app_program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=STEP_LIMIT)
        if again.returncode != 0:
            raise SystemExit(f"the later launch ended with {again.returncode}")
        wait_for("the window back", STEP_LIMIT, lambda: app.input().window_of(process.pid))
        if deleted(home):
            raise SystemExit(f"the deletion ended before the window came back; hold it longer than {HOLD_MS} ms")
        wait_for("the window showing the deletion running", STEP_LIMIT, lambda: running_shown(app) or deleted(home))
        if not running_shown(app):
            raise SystemExit("the window came back without the running deletion")
        print("a later launch shows the deletion running")

        wait_for("the deletion to end", STEP_LIMIT, lambda: deleted(home))
        wait_for("the page's new search", STEP_LIMIT, lambda: app.find("No Duplicates"))
        if process.poll() is not None or app.input().window_of(process.pid) is None:
            raise SystemExit("the app quit under the user after the deletion")
        print("the app stays once the deletion has ended")
    return steps


def home_with_copies(prefix):
    home = FixtureHome(prefix)
    home.prefer({"DiskSorvikScope": home.home, "DiskSorvikMonitorOff": True})
    content = os.urandom(2_500_000)  # over the 1 MB the duplicates search starts at
    for relative, mtime in COPIES.items():
        home.write(relative, data=content, mtime=mtime)
    return home


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    args = parser.parse_args()

    os.environ["SORVIK_TEST_FAULTS"] = f"delay={HOLD_MS}@apply"
    first = home_with_copies("quit-e2e-")
    during_a_deletion(args, first, quit_during_deletion(first), keep=True)
    try:
        home = home_with_copies("relaunch-e2e-")
        during_a_deletion(args, home, close_and_relaunch(args.app, home))
    finally:
        first.remove()


if __name__ == "__main__":
    sys.exit(main())
