#!/usr/bin/python3
"""The Search page end to end: the real app on an X server and (through dbus-run-session) a session bus of
its own, in a fixture home that it scans at launch. A later launch's search link opens the page, a word
typed on the keyboard into its field shows exactly the matching rows, and a link with words of its own
replaces them. The app is read the way assistive technologies read it; a screenshot is saved for people
to look at."""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from accessible import AccessibleApp  # noqa: E402
from fixture_home import FixtureHome  # noqa: E402
from xdisplay import save_png, start_app, stop, wait_for  # noqa: E402

START_LIMIT = 90.0  # a cold start, the engine, the launch scan and the accessibility bus
STEP_LIMIT = 20.0  # one search shown after its debounce

FILES = {
    "Documents/Taxes/receipt-2024.pdf": 40_000,
    "Documents/receipt-march.odt": 12_000,
    "Projects/receipt-app/main.c": 2_000,
    "Pictures/holiday.jpg": 90_000,
    "Pictures/Holiday plans.txt": 500,
    "notes.txt": 300,
}
TYPED_ROWS = {"receipt-2024.pdf", "receipt-march.odt", "receipt-app"}
LINKED_ROWS = {"holiday.jpg", "Holiday plans.txt"}


def home_with_files():
    home = FixtureHome("search-e2e-")
    for path, size in FILES.items():
        home.write(path, size)
    # No background monitor: the test owns the session bus and looks only at the app.
    home.prefer({"DiskSorvikScope": home.home, "DiskSorvikMonitorOff": True})
    return home


def field(app):
    return app.find_where(lambda name, node: name == "Search files and folders"
                          and node.getRole() == app.pyatspi.ROLE_TEXT)


def field_text(app):
    found = field(app)
    if found is None:
        return None
    text = found.queryText()
    return text.getText(0, text.characterCount)


def result_names(app):
    """The Name column of the results table, top to bottom."""
    table = app.find("Search results", showing=False)
    if table is None:
        return None
    table = table.queryTable()
    names = []
    for row in range(table.nRows):
        cell = table.getAccessibleAt(row, 1)
        names.append(cell.name if cell is not None else None)
    return names


def launch_again(app, env, link):
    """A later launch hands its link to the running app and ends."""
    return subprocess.run([app, link], env=env, timeout=STEP_LIMIT, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--screenshot", required=True)
    args = parser.parse_args()

    home = home_with_files()
    log_path = os.path.join(home.root, "app.log")
    server, _, env, app, log = start_app(args.app, home, log_path, "1100x720")
    try:
        import pyatspi

        seen = AccessibleApp(pyatspi, app, limit=STEP_LIMIT)
        title = wait_for("the scan of the fixture home", START_LIMIT,
                         lambda: (lambda t: t if t and "Scanned" in t else None)(seen.window_title()))
        print("window:", title)

        if launch_again(args.app, env, "disksorvik://search") != 0:
            raise SystemExit("the search link was not taken")
        wait_for("the search field", STEP_LIMIT, lambda: field(seen))
        if not seen.focused(field(seen)):
            seen.focus_window()
        wait_for("the focus in the search field", STEP_LIMIT, lambda: seen.focused(field(seen)))

        seen.type("receipt")
        typed = wait_for("the rows of the typed word", STEP_LIMIT,
                         lambda: (lambda n: n if n is not None and set(n) == TYPED_ROWS else None)(result_names(seen)))
        print("typed 'receipt':", typed)
        if field_text(seen) != "receipt":
            raise SystemExit(f"the field reads {field_text(seen)!r}")

        if launch_again(args.app, env, "disksorvik://search?q=holiday") != 0:
            raise SystemExit("the search link with words was not taken")
        linked = wait_for("the rows of the link's words", STEP_LIMIT,
                          lambda: (lambda n: n if n is not None and set(n) == LINKED_ROWS else None)(
                              result_names(seen)))
        print("linked 'holiday':", linked, "| field:", field_text(seen))
        if field_text(seen) != "holiday":
            raise SystemExit(f"the field reads {field_text(seen)!r}")

        save_png(home["fb"], args.screenshot)
        print("screenshot:", args.screenshot)
    except BaseException:
        log.flush()
        with open(log_path) as f:
            sys.stderr.write(f.read()[-4000:])
        raise
    finally:
        stop(app)
        stop(server)
        log.close()
        home.remove()


if __name__ == "__main__":
    sys.exit(main())
