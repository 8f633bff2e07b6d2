#!/usr/bin/python3
"""The folder browser end to end: the real app and engine in a home of their own, on their own X server and
session bus. The app scans a folder at launch; its report opens the folder browser at that folder. The test
double-clicks a subfolder's row where the accessibility bus says it is, sees the browser list that folder
(its own files, and its name as the current crumb of the path bar), and presses the root's crumb to go back."""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from accessible import AccessibleApp  # noqa: E402
from fixture_home import FixtureHome  # noqa: E402
from xdisplay import end_run, start_app, wait_for  # noqa: E402

START_LIMIT = 90.0  # a cold start of the app, its engine, the accessibility bus and the scan
STEP_LIMIT = 60.0


def home_with_folders():
    home = FixtureHome("browser-e2e-")
    for relative, size in (("notes.txt", 1200), ("Reports/2024.pdf", 250_000), ("Reports/2025.pdf", 90_000),
                           ("Photos/beach.jpg", 1_300_000)):
        home.write(os.path.join("Documents", relative), size)
    home.prefer({"DiskSorvikScope": home.path("Documents"), "DiskSorvikMonitorOff": True})
    return home


def row(app, name):
    """The browser's row of that name, on screen: its accessible text is the name, then the size."""
    return app.find(name + ", ", prefix=True)


def crumb(app, name):
    """The lowest button of that name on screen: the path bar's, below the toolbar's scope button."""
    found = []
    for node in app.nodes():
        try:
            if node.name == name and node.getRoleName() == "push button" and \
                    node.getState().contains(app.pyatspi.STATE_SHOWING):
                found.append((app.extents(node).y, node))
        except Exception:
            continue
    return max(found, key=lambda pair: pair[0])[1] if len(found) > 1 else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    args = parser.parse_args()

    home = home_with_folders()
    log_path = os.path.join(home.root, "app.log")
    server, _, _, process, log = start_app(args.app, home, log_path)
    failed = True
    app = None
    try:
        import pyatspi

        app = AccessibleApp(pyatspi, process, limit=STEP_LIMIT)
        reports = wait_for('the row "Reports" of the scanned folder', START_LIMIT, lambda: row(app, "Reports"))
        wait_for('the row "Photos" beside it', STEP_LIMIT, lambda: row(app, "Photos"))
        # Selected with a click, opened with Return.
        app.click(reports)
        app.key("Return")
        wait_for('the files of "Reports"', STEP_LIMIT,
                 lambda: row(app, "2024.pdf") is not None and row(app, "2025.pdf") is not None)
        if row(app, "Photos") is not None:
            raise SystemExit('"Reports" is listed, but the rows of its parent are still there')
        wait_for('"Reports" as the current folder of the path bar', STEP_LIMIT,
                 lambda: app.find("Reports", "label"))
        print("opened Reports")

        # The scanned folder's crumb goes back to it (the toolbar's scope button has the same name, higher up).
        app.click(wait_for('the crumb "Documents"', STEP_LIMIT, lambda: crumb(app, "Documents")))
        wait_for('the rows of "Documents" again', STEP_LIMIT,
                 lambda: row(app, "Reports") is not None and row(app, "Photos") is not None)
        if row(app, "2024.pdf") is not None:
            raise SystemExit('back at "Documents", the rows of "Reports" are still there')
        print("back at Documents")
        failed = False
    finally:
        end_run(failed, app, process, log, log_path, server, home.root)


if __name__ == "__main__":
    sys.exit(main())
