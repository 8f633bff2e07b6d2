#!/usr/bin/python3
"""The app with the keyboard alone, end to end: the real app and engine in a home of their own, on an X server
with a window manager and a session bus of their own. Every input is a key pressed on the X server's keyboard;
the accessibility bus only tells the test what is on screen and which control has the keyboard, which is
checked after every key.

The window manager hands the new window the keyboard, as a desktop does. The arrows walk the sidebar's list
through its pages, Tab and Return open the two pinned pages, and Shift+Tab leaves Settings on screen with no
row of the list marked. On the Overview, the folder browser opens a folder with Return, previews a file with
Space (Escape closes the preview, and its window leaves the accessibility tree) and goes back through its path
bar; the Safe to Clean card's button opens its review, a row is unticked and Escape cancels it: nothing is
deleted. Then the engine, run as a terminal runs it, asks for a clean: its approval panel takes no keyboard
when it appears, Alt+Tab (the window manager's) hands it over, Tab reaches its rows and buttons, and Escape
declines: nothing is deleted, and the keyboard is back in the main window. Then Return presses the focused
button wherever it is: the toolbar's scope pull-down opens its menu, the Safe to Clean card's button opens the
review, and the review's Clean button (not the sheet's default) deletes both caches. Last, on Large Files,
Return ticks two rows and their bar deletes them together after its alert: those two go, the file never ticked
stays."""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from accessible import AccessibleApp  # noqa: E402
from pages import CACHES, PAGES, PINNED, approval_panel, row, shown, small_home  # noqa: E402
from xdisplay import end_run, start_app, stop, wait_for  # noqa: E402

START_LIMIT = 90.0  # a cold start of the app, its engine, the launch scan and the accessibility bus
STEP_LIMIT = 30.0
TABS = 60  # more focus stops than any page has before the control a step looks for

def describe(node):
    return None if node is None else f"{node.getRoleName()} {node.name!r}"


class Keyboard:
    """Keys pressed on the app, each followed by a wait for where the keyboard is then."""

    def __init__(self, app):
        self.app = app

    def focus(self):
        return self.app.keyboard_focus()

    def where(self):
        return describe(self.focus())

    def press(self, keys, what, check):
        """Presses keys (one key, or a tuple pressed together), then waits until check(focused node) holds."""
        self.app.key(*(keys if isinstance(keys, tuple) else (keys,)))
        return wait_for(f"{what} after {keys}", STEP_LIMIT, lambda: (lambda n: n if n is not None and check(n) else None)(self.focus()))

    def place(self, node):
        """Where a node is, to tell apart two controls of one role and name (two combo boxes on "Any time")."""
        if node is None:
            return None
        try:
            box = self.app.extents(node)
            return describe(node), box.x, box.y
        except Exception:
            return describe(node), None, None

    def move_to(self, keys, what, check, limit=TABS):
        """Presses keys until check(focused node) holds, each press moving the keyboard on."""
        for _ in range(limit):
            before = self.place(self.focus())
            self.app.key(*(keys if isinstance(keys, tuple) else (keys,)))
            node = wait_for(f"the keyboard to move on from {before} with {keys}", STEP_LIMIT,
                            lambda: (lambda n: n if self.place(n) != before else None)(self.focus()))
            if check(node):
                return node
        raise SystemExit(f"{keys} never reached {what}; the keyboard is on {self.where()}")

    def arrow_to(self, start):
        """Down through a list until the keyboard is on the row whose name starts so."""
        if not (self.focus().name or "").startswith(start):
            self.move_to("Down", f"the row {start!r}", lambda node: (node.name or "").startswith(start))


def named(name, role=None, prefix=False):
    def check(node):
        text = node.name or ""
        return (text.startswith(name) if prefix else text == name) and (role is None or node.getRoleName() == role)
    return check


def only_page(app, title):
    return shown(app) == [title]


def in_list(node):
    """A row of the sidebar's list, not one of the pinned rows below it (which read as list items too)."""
    return node.getRoleName() == "list item" and node.name in PAGES and node.name not in PINNED


def walk_the_sidebar(app, keys):
    """Every page of the sidebar's list by the arrows, then the pinned ones by Tab and Return."""
    if not in_list(keys.focus()):
        keys.move_to(("Shift_L", "Tab"), "a row of the sidebar's list", in_list)
    while keys.where() != describe(row(app, "Search")):
        keys.press("Up", "a row higher up", lambda node: node.getRoleName() == "list item")
    wait_for("the Search page", STEP_LIMIT, lambda: only_page(app, "Search"))
    for title in PAGES[1:]:
        if title in PINNED:
            continue
        keys.press("Down", f"the {title} row", named(title, "list item"))
        wait_for(f"the {title} page alone on screen", STEP_LIMIT, lambda: only_page(app, title))
        print("reached", title)

    for title in reversed(PINNED):
        before = shown(app)
        keys.move_to("Tab", f"the pinned {title} row", named(title, "list item"))
        if shown(app) != before:
            raise SystemExit(f"moving onto {title} changed the page to {shown(app)}")
        app.key("Return")
        wait_for(f"the {title} page alone on screen", STEP_LIMIT, lambda: only_page(app, title))
        print("reached", title)

    # Back up to the list: Settings stays, and no row of the list is marked on the way.
    keys.press(("Shift_L", "Tab"), "the pinned CLI and Agents row", named("CLI and Agents", "list item"))
    keys.press(("Shift_L", "Tab"), "the sidebar's list", lambda node: node.name == "Sidebar" or in_list(node))
    if in_list(keys.focus()) or any(
            app.find(t, "list item") is not None and app.find(t, "list item").getState().contains(app.pyatspi.STATE_SELECTED)
            for t in PAGES if t not in PINNED):
        raise SystemExit(f"Shift+Tab into the sidebar marked a row: the keyboard is on {keys.where()}")
    wait_for("Settings still alone on screen", STEP_LIMIT, lambda: only_page(app, "Settings"))
    print("Shift+Tab left Settings on screen")

    # An arrow picks a row again.
    keys.press("Down", "a row of the list", lambda node: node.getRoleName() == "list item")
    while keys.where() != describe(row(app, "Overview")):
        keys.press("Down", "a row lower down", lambda node: node.getRoleName() == "list item")
    wait_for("the Overview alone on screen", STEP_LIMIT, lambda: only_page(app, "Overview"))


def browse_a_folder(app, keys):
    """The folder browser opens Documents with Return and goes back through its path bar's first crumb."""
    keys.move_to("Tab", "a row of the folder browser",
                 lambda node: node.getRoleName() in ("list item", "table cell") and ", " in (node.name or ""))
    keys.arrow_to("Documents, ")
    app.key("Return")
    wait_for("the files of Documents", STEP_LIMIT, lambda: app.find("Reports, ", prefix=True) is not None
             and app.find("Pictures, ", prefix=True) is None)
    print("opened Documents")
    preview_and_close(app, keys)
    keys.move_to(("Shift_L", "Tab"), "the path bar's crumb Home",
                 lambda node: named("Home", "push button")(node) and node.parent.name == "Path")
    app.key("space")
    wait_for("the home's folders again", STEP_LIMIT, lambda: app.find("Pictures, ", prefix=True) is not None
             and app.find("Reports, ", prefix=True) is None)
    print("back at the home")


def preview_and_close(app, keys):
    """Space previews the file the keyboard is on; Escape closes the preview, which leaves the window list."""
    keys.arrow_to("notes.txt, ")
    app.key("space")
    preview = wait_for("the preview with the keyboard", STEP_LIMIT,
                       lambda: (lambda w: w if app.active(w) else None)(app.find_where(
                           lambda name, node: node.getRoleName() == "frame" and name == "notes.txt")))
    print("previewing in", describe(preview))
    app.key("Escape")
    wait_for("the keyboard back on notes.txt", STEP_LIMIT,
             lambda: app.window_active() and (keys.focus().name or "").startswith("notes.txt, "))
    root = app.root()
    root.clearCache()
    windows = [root.getChildAtIndex(i) for i in range(root.childCount)]
    stayed = [describe(w) for w in windows if not w.getState().contains(app.pyatspi.STATE_SHOWING)]
    if stayed:
        raise SystemExit(f"closed windows stay in the accessibility tree: {stayed}")


def review_and_cancel(app, keys, home):
    """The Safe to Clean card's review: a row unticked, then Escape. Nothing goes."""
    button = keys.move_to("Tab", "the Safe to Clean card's button", lambda node: node.getRoleName() == "push button"
                          and (node.name or "").startswith("Clean ") and node.name.endswith("…")).name
    app.key("space")
    sheet = wait_for("the review sheet with the keyboard in it", STEP_LIMIT,
                     lambda: app.find("Safe to clean") if app.find("Safe to clean") is not None
                     and keys.focus() is not None and keys.focus().name != button else None)
    tick = keys.move_to("Tab", "a ticked row of the review",
                        lambda node: node.getRoleName() == "check box" and app.checked(node))
    name = tick.name
    app.key("space")
    wait_for(f"{name!r} unticked", STEP_LIMIT, lambda: not app.checked(app.find(name, "check box")))
    print("unticked", name, "in", describe(sheet))
    app.key("Escape")
    wait_for(f"the review to close, the keyboard back on {button}", STEP_LIMIT,
             lambda: app.find("Safe to clean") is None and keys.focus() is not None and keys.focus().name == button)
    for cache in CACHES:
        if not os.path.exists(home.path(cache)):
            raise SystemExit(f"{cache} went although the review was cancelled")
    print("review cancelled")


# Large Files lists what is 50 MB or more: two to delete together, and one that stays.
LARGE = {"Videos/keep.mkv": 52_000_000, "Videos/trip-a.mkv": 51_000_000, "Videos/trip-b.mkv": 50_500_000}


def tick_with_return(app, keys, name):
    """Down through the table to the file's row, then Return ticks it (Space would preview it)."""
    on_row = lambda node: node.getRoleName() == "table cell" and node.name in (name, "Select " + name)  # noqa: E731
    if not on_row(keys.focus()):
        keys.move_to("Down", f"the row of {name}", on_row, limit=10)
    app.key("Return")
    wait_for(f"{name} ticked", STEP_LIMIT, lambda: app.checked(app.find("Select " + name, "table cell")))
    print("ticked", name, "with Return")


def delete_two_large_files(app, keys, home):
    """Large Files by its shortcut; two rows ticked with Return, their bar's Delete pressed and confirmed."""
    app.key("Control_L", "2")
    wait_for("the Large Files page with its files", STEP_LIMIT,
             lambda: only_page(app, "Large Files") and app.find("trip-b.mkv", "table cell") is not None)
    keys.move_to("Tab", "the table of large files", lambda node: node.getRoleName() == "table cell")
    for name in ("trip-a.mkv", "trip-b.mkv"):
        tick_with_return(app, keys, name)
    keys.move_to("Tab", "the bar's Delete 2 Items…", named("Delete 2 Items…", "push button"))
    app.key("space")
    wait_for("the alert with the keyboard on Cancel", STEP_LIMIT,
             lambda: keys.focus() is not None and named("Cancel", "push button")(keys.focus()))
    keys.move_to("Tab", "the alert's Delete", named("Delete", "push button"), limit=5)
    app.key("space")
    paths = {relative: home.path(relative) for relative in LARGE}
    wait_for("the two ticked files deleted", STEP_LIMIT,
             lambda: not os.path.exists(paths["Videos/trip-a.mkv"]) and not os.path.exists(paths["Videos/trip-b.mkv"]))
    if not os.path.exists(paths["Videos/keep.mkv"]):
        raise SystemExit("a file that was never ticked went too")
    print("deleted two large files together")


def decline_an_approval(app, keys, engine_path, env, home):
    """The engine's clean asks the app; the panel is reached with Alt+Tab and declined with Escape."""
    before = keys.where()
    engine = subprocess.Popen([engine_path, "clean"] + [home.path(c) for c in CACHES], env=env, cwd="/",
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        panel = wait_for("the approval panel", STEP_LIMIT, lambda: approval_panel(app))
        wait_for("the panel armed", STEP_LIMIT, lambda: app.find("Don't Delete", "push button", enabled=True))
        if app.active(panel) or keys.where() != before:
            raise SystemExit(f"the panel took the keyboard when it appeared: it is on {keys.where()}")
        app.switch_window()
        wait_for("the panel to have the keyboard", STEP_LIMIT, lambda: app.active(panel))
        reached = set()
        for _ in range(TABS):
            node = keys.move_to("Tab", "the next control of the panel", lambda node: True, limit=1)
            text = node.name or ""
            reached.add("a row" if node.getRoleName() == "check box" else "Delete" if text.startswith("Delete ") else text)
            if {"a row", "Don't Delete", "Delete"} <= reached:
                break
        else:
            raise SystemExit(f"Tab did not reach the panel's rows and buttons, only {sorted(reached)}")
        print("Tab reached", sorted(reached))
        app.key("Escape")
        engine.communicate(timeout=STEP_LIMIT)
        wait_for("the panel to close", STEP_LIMIT, lambda: approval_panel(app) is None)
        wait_for("the keyboard back in the main window", STEP_LIMIT,
                 lambda: app.window_active() and keys.focus() is not None)
    finally:
        stop(engine)
    for cache in CACHES:
        if not os.path.exists(home.path(cache)):
            raise SystemExit(f"{cache} went although the panel was declined")
    print("declined with Escape")


def has_action(node, name):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return False
    return any(action.getName(i) == name for i in range(action.nActions))


def open_the_scope_menu(app, keys):
    """Return on the toolbar's scope pull-down opens its menu; Escape closes it."""
    menu = keys.move_to("Tab", "the toolbar's scope menu", lambda node: named("Home", "push button")(node)
                        and has_action(node, "ShowMenu") and (node.parent.name or "") != "Path")
    app.key("Return")
    wait_for(f"the menu of {describe(menu)} on screen", STEP_LIMIT,
             lambda: app.input().popup_of(app.process.pid) is not None)
    app.key("Escape")
    wait_for("the menu to close", STEP_LIMIT, lambda: app.input().popup_of(app.process.pid) is None)
    print("Return opened the menu of", describe(menu))


def clean_with_return(app, keys, home):
    """Return on the Safe to Clean card's button opens the review; Return on its focused Clean button deletes
    what it lists, although the sheet's default button is another one."""
    card = keys.move_to("Tab", "the Safe to Clean card's button", lambda node: node.getRoleName() == "push button"
                        and (node.name or "").startswith("Clean ") and node.name.endswith("…")).name
    app.key("Return")
    wait_for("the review sheet", STEP_LIMIT, lambda: app.find("Safe to clean"))
    clean = keys.move_to("Tab", "the review's Clean button", lambda node: node.getRoleName() == "push button"
                         and (node.name or "").startswith("Clean") and node.name != card and app.enabled(node))
    print("Return on", describe(clean))
    app.key("Return")
    wait_for("both caches deleted", STEP_LIMIT, lambda: not any(os.path.exists(home.path(c)) for c in CACHES))
    print("cleaned with Return")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--engine", required=True)
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)  # run from another folder below

    home = small_home("keyboard-e2e-", large_files=LARGE)
    log_path = os.path.join(home.root, "app.log")
    server, _, env, process, log = start_app(args.app, home, log_path, window_manager=True)
    failed = True
    app = None
    try:
        import pyatspi

        app = AccessibleApp(pyatspi, process, limit=STEP_LIMIT)
        keys = Keyboard(app)
        wait_for("the scanned home in the folder browser", START_LIMIT, lambda: app.find("Documents, ", prefix=True))
        wait_for("the window to have the keyboard", STEP_LIMIT, lambda: app.window_active() and keys.focus())
        print("the keyboard starts on", keys.where())
        walk_the_sidebar(app, keys)
        browse_a_folder(app, keys)
        review_and_cancel(app, keys, home)
        wait_for("the app to answer approvals", STEP_LIMIT,
                 lambda: "Approval requests are answered." in open(log_path).read())
        decline_an_approval(app, keys, args.engine, env, home)
        open_the_scope_menu(app, keys)
        clean_with_return(app, keys, home)
        delete_two_large_files(app, keys, home)
        print("ok")
        failed = False
    finally:
        end_run(failed, app, process, log, log_path, server, home.root)


if __name__ == "__main__":
    sys.exit(main())
