#!/usr/bin/python3
"""Every control a screen reader meets has a name, end to end: the real app and engine in a home of their own,
on an X server and session bus of their own, read over the accessibility bus as a screen reader reads it.

Each of the eleven sidebar pages is brought on screen in turn, then every sheet and popover (the Trash popover,
the Review Trash sheet, the Safe to Clean review, the uninstall sheet, the feedback and Full Disk Access
sheets), and then an approval panel, asked for by the engine run as a terminal runs it. On each, every showing object that takes the keyboard or offers an action
(scroll bars, viewports and table cells included) must carry a name, and not a class or object name of our
code; every window in the tree must be one that shows (a closed window leaves the tree), and no part of a
window may present itself as a window of its own.

The first page is Settings, clicked with the pointer in a window that never had the keyboard, on an X server
without a window manager: the click opens Settings, not Search."""

import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from accessible import AccessibleApp  # noqa: E402
from pages import PAGES, approval_panel, on_screen, row, small_home  # noqa: E402
from xdisplay import end_run, start_app, wait_for, walk  # noqa: E402

START_LIMIT = 90.0  # a cold start of the app, its engine, the launch scan and the accessibility bus
STEP_LIMIT = 60.0
QUIET = 1.5  # seconds without a change in what the app shows before a page counts as built


def identifiers(source):
    """The class and object names of our views' code, which a name must never be."""
    found = set()
    pattern = re.compile(r'setObjectName\((?:QStringLiteral\()?"([^"]+)"|^(?:class|struct) (\w+)\b', re.M)
    for folder in ("Disk_Sorvik", "SorvikUI", "SorvikKit", "SorvikWidgetViews", "platform"):
        for top, _, files in os.walk(os.path.join(source, folder)):
            for name in files:
                if name.endswith((".h", ".cpp")):
                    with open(os.path.join(top, name), encoding="utf-8") as f:
                        found.update(objectName or className for objectName, className in pattern.findall(f.read())
                                     if objectName or re.search(r"[a-z][A-Z]", className))
    # A class named by one plain word ("Sidebar") and the pages' titles read as words a person would say.
    return frozenset(n for n in found if not re.search(r"\s", n) and n not in PAGES)


def class_like(name, ours):
    return name in ours or re.fullmatch(r"Q[A-Z]\w+", name) is not None


# A name that carries a measurement: it changes with every sample of a live page ("Write, 2.4 MB/s", "Read, —").
FIGURE = re.compile(r"[0-9—]")
# A row of the Activity page's list of apps using the disk ("ccache, 24 processes, read —, written 2.4 MB/s").
LIVE_ROW = re.compile(r", read [^,]+, written [^,]+$")


def outline(app, parent, index, depth):
    """(role, name, showing, parts) of a node and what is below it; None for a node gone meanwhile."""
    try:
        node = parent.getChildAtIndex(index) if index is not None else parent
        role, name = node.getRoleName(), node.name or ""
        showing = node.getState().contains(app.pyatspi.STATE_SHOWING)
        count = node.childCount if depth < 60 else 0
    except Exception:
        return None
    parts = (outline(app, node, i, depth + 1) for i in range(count))
    return role, name, showing, [part for part in parts if part is not None]


def steady(part):
    """What of the outline must keep still once a page is built. Measurements keep changing on a live page,
    at every sample on a busy machine: figures in names, and the list of apps using the disk, whose rows
    come and go as processes start and end. The list is kept as one node: whether it shows still counts."""
    role, name, showing, parts = part
    if role == "frame" or FIGURE.search(name):  # the window's title follows the scan's age
        name = None
    if any(LIVE_ROW.search(below[1]) for child in parts for below in (child, *child[3])):
        return role, name, showing
    return role, name, showing, tuple(steady(child) for child in parts)


class Quiet:
    """True once what the app shows has not changed for QUIET seconds, measurements aside."""

    def __init__(self, app):
        self.app, self.last, self.since = app, None, time.monotonic()

    def __call__(self):
        root = self.app.root()
        if root is not None:
            root.clearCache()
        tree = outline(self.app, root, None, 0) if root is not None else None
        seen = steady(tree) if tree is not None else None
        if seen != self.last:
            self.last, self.since = seen, time.monotonic()
        return time.monotonic() - self.since >= QUIET


def nested_windows(app, window):
    """Named parts of a window that screen readers would take for windows of their own (an unnamed frame is
    the border Qt reports for a framed widget)."""
    found = []
    for node in walk(window):
        try:
            if node != window and node.name and node.getRoleName() in ("frame", "dialog", "window") and \
                    node.getState().contains(app.pyatspi.STATE_SHOWING):
                found.append((node.getRoleName(), node.name))
        except Exception:
            continue
    return found


def faults(app, ours, where):
    """What a screen reader would meet unnamed, and windows that stay in the tree without showing."""
    found = []
    root = app.root()
    root.clearCache()
    for i in range(root.childCount):
        window = root.getChildAtIndex(i)
        try:
            shows = window.getState().contains(app.pyatspi.STATE_SHOWING)
            role, title = window.getRoleName(), window.name
        except Exception:
            continue
        if not shows:
            found.append(f"{where}: the {role} {title!r} stays in the tree without showing")
            continue
        found += [f"{where}: {what}" for what in app.unnamed(window, lambda name: class_like(name, ours))]
        found += [f"{where}: the {role} {title!r} inside the window presents itself as a window"
                  for role, title in nested_windows(app, window)]
    return found


def menu_item(app, title):
    """Runs a menu bar item by its action, as a screen reader does."""
    item = wait_for(f'the menu item "{title}"', STEP_LIMIT, lambda: app.find(title, "menu item", showing=False))
    item.queryAction().doAction(0)


def walked(app, ours, where, shows):
    """The faults of the app's windows once what shows() waits for is on screen and built."""
    wait_for(where, STEP_LIMIT, shows)
    wait_for(f"{where} to be built", STEP_LIMIT, Quiet(app))
    found = faults(app, ours, where)
    print("walked", where)
    return found


def gone(app, what, shows):
    wait_for(f"{what} to close", STEP_LIMIT, lambda: not shows())


def sheets_and_popovers(app, ours):
    """Every sheet and popover of the app, each opened as a screen reader opens it and closed again."""
    found = []
    app.act(wait_for("the Overview row", STEP_LIMIT, lambda: row(app, "Overview")))
    popover = lambda: app.find("Trash", "dialog")  # noqa: E731
    app.act(wait_for("the Trash button", STEP_LIMIT, lambda: app.find("Trash, ", "push button", prefix=True)))
    found += walked(app, ours, "the Trash popover", popover)
    app.press("Empty Trash…")
    review = lambda: app.find("Review Trash", "dialog")  # noqa: E731
    found += walked(app, ours, "the Review Trash sheet", review)
    app.press("Cancel")
    gone(app, "the Review Trash sheet", review)
    if popover():
        app.key("Escape")
        gone(app, "the Trash popover", popover)

    clean = wait_for("the Safe to Clean card's button", STEP_LIMIT, lambda: app.find_where(
        lambda name, node: node.getRoleName() == "push button" and name.startswith("Clean ") and name.endswith("…")))
    app.act(clean)
    safe = lambda: app.find("Safe to clean")  # noqa: E731
    found += walked(app, ours, "the Safe to Clean review", safe)
    app.press("Cancel")
    gone(app, "the Safe to Clean review", safe)

    menu_item(app, "Apps")
    app.act(wait_for("Notely in the apps table", STEP_LIMIT, lambda: app.find("Notely", "table cell")))
    app.press("Uninstall…")
    uninstall = lambda: app.find("Uninstall Notely", "dialog")  # noqa: E731
    found += walked(app, ours, "the uninstall sheet", uninstall)
    app.press("Cancel")
    gone(app, "the uninstall sheet", uninstall)

    menu_item(app, "Send Feedback…")
    feedback = lambda: app.find("Your feedback")  # noqa: E731
    found += walked(app, ours, "the feedback sheet", feedback)
    app.press("Cancel")
    gone(app, "the feedback sheet", feedback)

    menu_item(app, "Full Disk Access…")
    access = lambda: app.find("Full Disk Access", "dialog")  # noqa: E731
    found += walked(app, ours, "the Full Disk Access sheet", access)
    # Its answer is "Done" once access is granted, else "Not Now".
    app.act(next(node for node in (app.find("Done", "push button"), app.find("Not Now", "push button")) if node))
    gone(app, "the Full Disk Access sheet", access)
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)  # run from another folder below
    ours = identifiers(args.source)

    home = small_home("names-e2e-")
    # Something in the Trash, for its popover and review sheet, and an app of the user's own, for its sheet.
    home.trash("old.txt", 40_000, "Documents")
    home.install_appimage("Notely")
    log_path = os.path.join(home.root, "app.log")
    server, _, env, process, log = start_app(args.app, home, log_path)
    failed = True
    app = None
    engine = None
    try:
        import pyatspi

        app = AccessibleApp(pyatspi, process, limit=STEP_LIMIT)
        # The launch scan has saved what the approval panel's engine needs.
        wait_for("the scanned home in the folder browser", START_LIMIT, lambda: app.find("Documents, ", prefix=True))

        # A click on Settings in a window that never had the keyboard, with no window manager to hand it over.
        app.click_when_ready("the Settings row", "Settings", limit=START_LIMIT)
        wait_for("the Settings page", STEP_LIMIT, lambda: on_screen(app, "Settings"))
        if on_screen(app, "Search") or app.find("Search", "list item") and \
                app.find("Search", "list item").getState().contains(pyatspi.STATE_SELECTED):
            raise SystemExit("the first click on Settings opened Search")

        found = []
        for title in PAGES:
            app.act(wait_for(f"the {title} row", STEP_LIMIT, lambda: row(app, title)))
            wait_for(f"the {title} page", STEP_LIMIT, lambda: on_screen(app, title))
            wait_for(f"the {title} page to be built", STEP_LIMIT, Quiet(app))
            found += faults(app, ours, title)
            print("walked", title)
        found += sheets_and_popovers(app, ours)

        wait_for("the app to answer approvals", STEP_LIMIT,
                 lambda: "Approval requests are answered." in open(log_path).read())
        engine = subprocess.Popen([args.engine, "clean", home.path(".cache/pip")], env=env, cwd="/",
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the approval panel", STEP_LIMIT, lambda: approval_panel(app))
        wait_for("the panel armed", STEP_LIMIT, lambda: app.find("Don't Delete", "push button", enabled=True))
        wait_for("the approval panel to be built", STEP_LIMIT, Quiet(app))
        found += faults(app, ours, "approval panel")
        print("walked the approval panel")
        app.act(app.find("Don't Delete", "push button"))
        engine.wait(STEP_LIMIT)

        if found:
            raise SystemExit("controls a screen reader meets without a name:\n  " + "\n  ".join(found))
        print("ok")
        failed = False
    finally:
        if engine is not None and engine.poll() is None:
            engine.kill()
            engine.wait(10)
        end_run(failed, app, process, log, log_path, server, home.root)


if __name__ == "__main__":
    sys.exit(main())
