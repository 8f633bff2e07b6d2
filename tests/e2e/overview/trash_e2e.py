#!/usr/bin/python3
"""Deleting chosen Trash items end to end: the real app and engine in a home of their own, on their own X server
and session bus, with three items in the home's Trash (freedesktop layout: files/ and info/*.trashinfo). Driven
through what assistive technologies see: the Overview's Trash button, "Empty Trash…" in its popover, one item
unticked in the review sheet, Delete and the question's Delete. Then exactly the two ticked items and their info
files are gone, the third stays with its info file, and the Trash button counts one item."""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from accessible import AccessibleApp  # noqa: E402
from fixture_home import FixtureHome  # noqa: E402
from xdisplay import end_run, start_app, wait_for  # noqa: E402

START_LIMIT = 90.0  # a cold start of the app, its engine, the accessibility bus and the launch scan
STEP_LIMIT = 60.0

TRASHED = {"notes.txt": 40_000, "report.pdf": 80_000, "keep.txt": 120_000}
KEPT = "keep.txt"


def home_with_trash():
    home = FixtureHome("trash-e2e-")
    scanned = home.path("Documents")
    home.write("Documents/letter.txt", data="not in the Trash\n")
    # The home Trash lives in the data folder the app and its engine are given.
    trash = os.path.join(home["data"], "Trash")
    for day, (name, size) in enumerate(TRASHED.items(), start=1):
        home.write(os.path.join(trash, "files", name), size)
        home.write(os.path.join(trash, "info", name + ".trashinfo"),
                   data=f"[Trash Info]\nPath={scanned}/{name}\nDeletionDate=2025-03-0{day}T10:00:00\n")
    home.prefer({"DiskSorvikScope": scanned, "DiskSorvikMonitorOff": True})
    return home, trash


def trash_button(app, count):
    """The Trash button while it counts that many items: its accessible name is "Trash, <size>, <items>"."""
    node = app.find("Trash, ", "push button", prefix=True)
    try:
        return node if node is not None and node.name.endswith(f", {count} items" if count != 1 else ", 1 item") \
            else None
    except Exception:
        return None


def open_sheet(app, button):
    """Opens the popover with the Trash button and goes on to the review sheet with "Empty Trash…", each
    pressed as a screen reader presses it: the popover is a dialog named "Trash" that assistive technologies
    see."""
    def sheet():
        return app.find("Delete 3 items (", "push button", prefix=True)

    button.queryAction().doAction(0)
    wait_for("the Trash popover", STEP_LIMIT, lambda: app.find("Trash", "dialog"))
    app.press("Empty Trash…")
    return wait_for("the review sheet with every item ticked", STEP_LIMIT, sheet)


def untick(app, name):
    """Unticks the sheet's line of that item with a click on it, as a pointer user does."""
    line = wait_for(f'the line of "{name}", ticked', STEP_LIMIT,
                    lambda: app.find(name + ", ", prefix=True) if _ticked(app, name) else None)
    app.click(line)
    wait_for(f'"{name}" unticked', STEP_LIMIT, lambda: not _ticked(app, name))


def _ticked(app, name):
    line = app.find(name + ", ", prefix=True)
    return line is not None and line.name.endswith(", ticked")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    args = parser.parse_args()

    home, trash = home_with_trash()
    log_path = os.path.join(home.root, "app.log")
    server, _, _, process, log = start_app(args.app, home, log_path)
    failed = True
    app = None
    try:
        import pyatspi

        app = AccessibleApp(pyatspi, process, limit=STEP_LIMIT)
        button = wait_for("the Trash button with three items", START_LIMIT, lambda: trash_button(app, 3))
        open_sheet(app, button)
        untick(app, KEPT)
        app.click_when_ready("the sheet's Delete for two items", "Delete 2 items (", "push button", prefix=True)
        app.click_when_ready("the question's Delete", "Delete", "push button")

        gone = [name for name in TRASHED if name != KEPT]
        wait_for("the two ticked items and their info files to go", STEP_LIMIT, lambda: not any(
            os.path.lexists(os.path.join(trash, "files", name)) or
            os.path.lexists(os.path.join(trash, "info", name + ".trashinfo")) for name in gone))
        for kept in (os.path.join(trash, "files", KEPT), os.path.join(trash, "info", KEPT + ".trashinfo")):
            if not os.path.exists(kept):
                raise SystemExit(f"{kept} was deleted although it was not ticked")
        left = sorted(os.listdir(os.path.join(trash, "files")))
        if left != [KEPT]:
            raise SystemExit(f"the Trash holds {left}, expected only {KEPT}")
        print("deleted the two ticked items")
        wait_for("the Trash button counting one item", STEP_LIMIT, lambda: trash_button(app, 1))
        print("the Trash button counts one item")
        failed = False
    finally:
        end_run(failed, app, process, log, log_path, server, home.root)


if __name__ == "__main__":
    sys.exit(main())
