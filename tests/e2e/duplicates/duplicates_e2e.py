#!/usr/bin/python3
"""The Duplicates page end to end: the real app and its engine on an X server and a session bus of
their own, in a home holding three copies of one file with three modification times. Driven the way a
person would (pointer clicks on what assistive technologies report, the keys in an open menu): open
Duplicates, Find Duplicates, Select › Keep Newest, delete and confirm. Then the two older copies are gone, the newest is kept,
nothing else in the home changed, and the page has searched the new scan again."""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from accessible import AccessibleApp  # noqa: E402
from fixture_home import FixtureHome  # noqa: E402
from xdisplay import save_png, start_app, stop, wait_for  # noqa: E402

START_LIMIT = 60.0  # a cold start of the app, its engine, the launch scan and the accessibility bus
STEP_LIMIT = 30.0  # one action's effect, a search or a deletion with its rescan included

COPIES = {  # relative path: modification time
    "Pictures/2020/photo.jpg": 1_577_880_000,  # 2020
    "Downloads/photo.jpg": 1_641_000_000,  # 2022
    "Backup/photo.jpg": 1_704_000_000,  # 2024, the newest
}
OTHER = "Documents/notes.txt"


def home_with_copies():
    home = FixtureHome("duplicates-e2e-")
    content = os.urandom(2_500_000)  # over the 1 MB the search starts at
    for relative, mtime in COPIES.items():
        home.write(relative, data=content, mtime=mtime)
    home.write(OTHER, data="not a copy\n")
    # The home folder rather than the whole drive; no background monitor, which would outlive the app.
    home.prefer({"DiskSorvikScope": home.home, "DiskSorvikMonitorOff": True})
    return home


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--screenshot", required=True)
    args = parser.parse_args()

    old_umask = os.umask(0o022)
    home = home_with_copies()
    before = home.files()
    log_path = os.path.join(home.root, "app.log")
    server, _, _, app_process, log = start_app(args.app, home, log_path, "1280x800")
    app = None
    try:
        import pyatspi

        app = AccessibleApp(pyatspi, app_process, limit=STEP_LIMIT)
        wait_for("the app on the accessibility bus", START_LIMIT, lambda: app.root())
        app.click_when_ready("the Duplicates row", "Duplicates", limit=START_LIMIT)
        # Enabled once the engine is ready and the launch scan of the home has ended.
        app.click_when_ready("Find Duplicates", "Find Duplicates", "push button", limit=START_LIMIT)
        app.choose("Select", 1)  # Keep Newest
        app.click_when_ready("the delete button for two copies", "Delete 2 Copies", "push button", prefix=True)
        app.click_when_ready("the alert's Delete", "Delete", "push button")

        gone = [p for p in COPIES if p != "Backup/photo.jpg"]
        wait_for("the two older copies to go", STEP_LIMIT,
                 lambda: not any(os.path.exists(home.path(p)) for p in gone))
        left = home.files()
        if left != before - set(gone):
            raise SystemExit(f"the home holds {sorted(left)}, expected {sorted(before - set(gone))}")
        print("deleted:", ", ".join(gone), "| kept:", "Backup/photo.jpg")

        # The deletion's rescan brings a new scan, which the page searches again: no copies are left.
        wait_for("the page's new search", STEP_LIMIT, lambda: app.find("No Duplicates"))
        print("the page reloaded: No Duplicates")
        save_png(home["fb"], args.screenshot)
    except BaseException:
        log.flush()
        with open(log_path) as f:
            sys.stderr.write(f.read())
        try:
            sys.stderr.write(app.describe() + "\n")
            save_png(home["fb"], args.screenshot)
            sys.stderr.write(f"the screen as it was: {args.screenshot}\n")
        except Exception:
            pass
        raise
    finally:
        stop(app_process)
        stop(server)
        log.close()
        os.umask(old_umask)
        home.remove()


if __name__ == "__main__":
    sys.exit(main())
