#!/usr/bin/python3
"""What a screen reader does to a control, the pointer does too: the real app and engine in a home of their own,
on their own X server and session bus. One table over the kinds of control (sidebar row, pinned row, segmented
control, appearance tile, check box, scope menu, popover, sheet, approval panel, combo box, pull-down item): each
row's control is pressed with the first action it advertises on the accessibility bus, as a screen reader presses
it, and, where a click is cheap, again with the pointer after the same start; either way the app must then show
(the page, the list's rows, which choices are checked) or save (the settings file) the same thing. A combo box
and a pull-down take two steps, each by an advertised action: the first opens the list or menu, then the item's
own action picks it, after which the list or menu is gone. The Trash review asks again after a cancelled
question. The approval panel is asked for by
the real engine run as a terminal runs it."""

import argparse
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from accessible import AccessibleApp  # noqa: E402
from fixture_home import PREFERENCES, FixtureHome  # noqa: E402
from xdisplay import end_run, start_app, wait_for  # noqa: E402

START_LIMIT = 90.0  # a cold start of the app, its engine, the accessibility bus and the launch scan
STEP_LIMIT = 30.0  # a page, a list load, a menu or a window showing

TRASHED = {"notes.txt": 40_000, "report.pdf": 80_000, "keep.txt": 120_000}
COPIES = ("Documents/photo.jpg", "Documents/Videos/photo-copy.jpg")


# ---- the fixture home ---------------------------------------------------------------------------

def make_home():
    """A home with a large video, three Trash items, an installed AppImage, the data of a Flatpak app that is
    gone, and two caches an approval can be asked for."""
    home = FixtureHome("actions-e2e-", home=None, usual_places=True)
    documents = home.path("Documents")
    home.write("Documents/Videos/holiday.mkv", 55_000_000)  # above Large Files' smallest size, 50 MB
    home.write("Documents/notes.txt", 2_000)
    copy = os.urandom(2_500_000)  # over the 1 MB Duplicates starts at
    for day, relative in enumerate(COPIES, start=1):
        home.write(relative, data=copy, mtime=1_700_000_000 + day * 86_400)
    for day, (name, size) in enumerate(TRASHED.items(), start=1):
        home.trash(name, size, "Documents", day)
    home.install_appimage("Notely")
    home.write(".var/app/org.example.Gone/data/library.db", 30_000)
    home.write(".cache/pip/wheels/numpy.whl", 300_000)
    home.write(".npm/_cacache/index-v5/ab/cd", 200_000)
    home.prefer({"DiskSorvikScope": documents, "DiskSorvikMonitorOff": True,
                 "DiskSorvikLargeMinSize": "50000000", "DiskSorvikLargeFolders": False})
    return home


def saved(home, key):
    """A key of the app's settings file as it is on disk now."""
    try:
        with open(os.path.join(home["config"], PREFERENCES, PREFERENCES + ".json")) as f:
            return json.load(f).get(key)
    except (OSError, ValueError):
        return None


# ---- reading what the app shows -----------------------------------------------------------------

class Ui(AccessibleApp):
    def shows(self, name, role=None, prefix=False):
        return self.find(name, role, prefix=prefix) is not None

    def go(self, title):
        """Opens a page through its menu item, which is neither of the controls under test."""
        item = wait_for(f'the menu item "{title}"', STEP_LIMIT, lambda: self.find(title, "menu item", showing=False))
        item.queryAction().doAction(0)

    def checked_of(self, names, role=None):
        """The names among names whose control shows checked."""
        return [name for name in names if self.checked(self.find(name, role))]

    def escape(self, window_shows):
        """Escape, until the popover, menu or sheet that window_shows() sees is gone."""
        def gone():
            if window_shows():
                self.key("Escape")
                time.sleep(0.2)
                return False
            return True
        wait_for("it to close with Escape", STEP_LIMIT, gone)

    def popup_window(self):
        """A popup window of the app on screen, as an open menu is."""
        return self.input().popup_of(self.process.pid) is not None

    def menu_items(self, button):
        """The names of the items of the button's menu that report showing."""
        node = self.find(button, "push button")
        found = []
        for i in range(node.childCount if node is not None else 0):
            menu = node.getChildAtIndex(i)
            if menu is None or menu.getRoleName() != "popup menu":
                continue
            found += [item.name for item in (menu.getChildAtIndex(j) for j in range(menu.childCount))
                      if item is not None and item.getState().contains(self.pyatspi.STATE_SHOWING)]
        return found

    def into_view(self, node):
        """Scrolls the page with the wheel until the node is inside the window, where a click can reach it."""
        window = self.extents(self.window())
        for _ in range(40):
            box = self.extents(node)
            if box.y >= window.y and box.y + box.height <= window.y + window.height:
                return
            below = box.y + box.height > window.y + window.height
            self.input().click(box.x + box.width // 2, window.y + window.height // 2, button=5 if below else 4)
            time.sleep(0.1)
        raise SystemExit(f"{node.name!r} cannot be scrolled into the window")

    def rows(self, view):
        """The names of the rows the list named view shows, in order."""
        table = self.find(view, "list")
        found = []
        for i in range(table.childCount if table is not None else 0):
            try:
                child = table.getChildAtIndex(i)
                if child.getState().contains(self.pyatspi.STATE_SHOWING):
                    found.append(child.name)
            except Exception:
                continue
        return found


def page_is(title):
    """The page titled title is on screen: the page itself carries its title."""
    return lambda ui: ui.find_where(lambda name, node: name == title and node.getRoleName() in ("frame", "filler")
                                    and node.getState().contains(ui.pyatspi.STATE_SHOWING))


# ---- the table ----------------------------------------------------------------------------------

class Case:
    """One control of one kind: setup brings the app to where the control is, find returns it, expect says
    what must then hold and holds(ui) checks it; click says whether the pointer repeats the row. act(ui, node),
    where given, replaces the single action by the steps a reader takes through a list or menu."""

    def __init__(self, kind, control, setup, find, expect, holds, click=True, undo=None, act=None):
        self.kind, self.control, self.setup, self.find = kind, control, setup, find
        self.expect, self.holds, self.click, self.undo, self.act = expect, holds, click, undo, act


def showing(ui, node):
    return node is not None and node.getState().contains(ui.pyatspi.STATE_SHOWING)


def open_by_action(ui, node, role):
    """Opens the combo box's list or the pull-down's menu with the control's first action; returns that list or
    menu once it shows, with the items it holds."""
    node.queryAction().doAction(0)

    def opened():
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None and child.getRoleName() == role and showing(ui, child):
                items = [child.getChildAtIndex(j) for j in range(child.childCount)]
                shown = [item for item in items if showing(ui, item)]
                return (child, shown) if shown else None
        return None
    return wait_for(f"the {role} of {node.name!r} on screen", STEP_LIMIT, opened)


def pick_another(ui, combo):
    """A reader's choice in a combo box: its list opened, then an item other than the chosen one pressed by its
    own action."""
    _, items = open_by_action(ui, combo, "list")
    item = next(i for i in items if not i.getState().contains(ui.pyatspi.STATE_SELECTED))
    print(f"  {combo.name!r}: {item.name!r} by its action {item.queryAction().getName(0)!r}")
    item.queryAction().doAction(0)


def press_item(title):
    """A reader's choice in a pull-down: its menu opened, then the item pressed by its own action."""
    def act(ui, button):
        _, items = open_by_action(ui, button, "popup menu")
        item = next((i for i in items if i.name == title), None)
        if item is None:
            raise SystemExit(f"{button.name!r} has no item {title!r} among {[i.name for i in items]}")
        item.queryAction().doAction(0)
    return act


def table(home):

    def go(title, before=None):
        def setup(ui):
            ui.go(title)
            if before:
                before(ui)
        return setup

    def choose(name):
        """Picks a choice with the pointer first, so that the row starts from another one."""
        def pick(ui):
            node = wait_for(f'"{name}"', STEP_LIMIT, lambda: ui.find(name, "check box", enabled=True))
            if not ui.checked(node):
                ui.click(node)
            wait_for(f'"{name}" checked', STEP_LIMIT, lambda: ui.checked(ui.find(name, "check box")))
        return pick

    def lists_folders(ui):
        return ui.checked_of(("Files", "Folders"), "check box") == ["Folders"] and ui.shows("Videos", prefix=True) \
            and not ui.shows("holiday.mkv", prefix=True) and saved(home, "DiskSorvikLargeFolders") is True or None

    def lists_leftovers(ui):
        return ui.checked_of(("Installed", "Leftovers"), "check box") == ["Leftovers"] \
            and any("org.example.Gone" in name for name in ui.rows("Leftovers")) and not ui.shows("Apps", "tree") \
            or None

    def dark_saved(ui):
        return ui.checked_of(("Auto", "Light", "Dark"), "check box") == ["Dark"] \
            and saved(home, "DiskSorvikAppearance") == "dark" or None

    def switch_flipped(name, key):
        """The switch shows the opposite of what it showed before, and the settings file holds that now."""
        before = {}

        def setup(ui):
            ui.go("Settings…")
            node = wait_for(f'the switch "{name}"', STEP_LIMIT, lambda: ui.find(name, "check box", enabled=True))
            before["on"] = ui.checked(node)

        def holds(ui):
            after = ui.checked(ui.find(name, "check box"))
            return after != before["on"] and saved(home, key) == after or None
        return setup, holds

    def trash_button(ui):
        return ui.find("Trash, ", "push button", prefix=True)

    def popover(ui):
        return ui.find("Trash", "dialog")

    def open_popover(ui):
        ui.go("Overview")
        wait_for("the Trash button", STEP_LIMIT, lambda: trash_button(ui)).queryAction().doAction(0)
        wait_for("the Trash popover", STEP_LIMIT, lambda: popover(ui))

    def sheet(ui):
        return ui.find("Review Trash", "dialog")

    def open_sheet(ui):
        open_popover(ui)
        ui.press("Empty Trash…")
        wait_for("the review sheet with every item ticked", STEP_LIMIT,
                 lambda: ui.find("Delete 3 items (", "push button", prefix=True))

    def close(window):
        return lambda ui: ui.escape(lambda: window(ui))

    def delete_button(ui):
        return ui.find("Delete 3 items (", "push button", prefix=True)

    def question(ui, showing=True):
        """The alert "Permanently Delete 3 items (…)?"; with showing False, also one answered but not yet gone."""
        return ui.find_where(lambda name, node: name.startswith("Permanently Delete 3 items (")
                             and node.getRoleName() in ("alert", "dialog")
                             and (not showing or node.getState().contains(ui.pyatspi.STATE_SHOWING)))

    def cancel_question(ui):
        box = question(ui)
        found = [] if box is None else [n for n in (box.getChildAtIndex(i) for i in range(box.childCount))]
        while found:
            node = found.pop()
            if node is None:
                continue
            if node.name == "Cancel" and node.getRoleName() == "push button":
                node.queryAction().doAction(0)
                return
            found += [node.getChildAtIndex(i) for i in range(node.childCount)]
        raise SystemExit("the question has no Cancel")

    def ask_and_cancel(ui):
        """Delete, then Cancel in its question, which then goes for good: the sheet stays, its Delete to be
        pressed again."""
        delete_button(ui).queryAction().doAction(0)
        wait_for("the question", STEP_LIMIT, lambda: question(ui))
        cancel_question(ui)
        wait_for("the answered question gone for good", STEP_LIMIT, lambda: question(ui, showing=False) is None)

    def asked(ui):
        return question(ui) is not None or None

    def sorted_by_name(ui):
        items = [name.split(",")[0] for name in ui.rows("Trash items")]
        return ui.checked_of(("Size", "Date Trashed", "Name"), "check box") == ["Name"] \
            and [item for item in items if item in TRASHED] == sorted(TRASHED) or None

    def unticked_keep(ui):
        line = ui.find("keep.txt, ", "check box", prefix=True)
        return line is not None and line.name.endswith(", not ticked") \
            and ui.shows("Delete 2 items (", "push button", prefix=True) or None

    def choice_saved(title, key, before=None):
        """The combo box titled title on the page: what the settings file holds under key changes."""
        stored = {}

        def setup(ui):
            ui.go(title)
            if before:
                before(ui)
            stored["value"] = saved(home, key)

        def holds(ui):
            return not ui.popup_window() and saved(home, key) not in (None, stored["value"]) or None
        return setup, holds

    def combo(title):
        """The combo box after its title's label: the bus names a combo box by the item it shows."""
        def find(ui):
            after_title = False
            for node in ui.nodes():
                try:
                    role, name = node.getRoleName(), node.name or ""
                    if role == "label" and name == title:
                        after_title = True
                    elif after_title and role == "combo box":
                        return node if showing(ui, node) else None
                except Exception:
                    continue
            return None
        return find

    def copies_found(ui):
        ui.go("Duplicates")
        find = wait_for('"Find Duplicates" or the results', START_LIMIT,
                        lambda: ui.find("Find Duplicates", "push button", enabled=True) or ui.find("Select", "push button"))
        if find.name == "Find Duplicates":
            find.queryAction().doAction(0)
        wait_for('"Select"', START_LIMIT, lambda: ui.find("Select", "push button", enabled=True))

    def deselect(ui):
        if ui.shows("Delete 1 Copy (", "push button", prefix=True):
            press_item("Deselect All")(ui, ui.find("Select", "push button"))
            wait_for("no copy ticked", STEP_LIMIT, lambda: not ui.shows("Delete 1 Copy (", "push button", prefix=True))

    def search_kind(ui):
        return ui.find_where(lambda name, node: node.getRoleName() == "push button" and name in ("Any kind", "Folders"))

    scope = {}

    def remember_scope(ui):
        ui.go("Overview")
        scope["before"] = saved(home, "DiskSorvikScope")

    larger = choice_saved("Large Files", "DiskSorvikLargeMinSize", choose("Files"))
    opened = choice_saved("Large Files", "DiskSorvikLargeNotOpened", choose("Files"))
    modified = choice_saved("Large Files", "DiskSorvikLargeNotModified", choose("Files"))
    minimum = choice_saved("Duplicates", "DiskSorvikDuplicatesMinSize", copies_found)
    updates = switch_flipped("Check for updates automatically", "updates.automatic")
    return [
        Case("sidebar row", '"Large Files"', go("Overview"), lambda ui: ui.find("Large Files", "list item"),
             "the Large Files page", page_is("Large Files")),
        Case("pinned row", '"Settings"', go("Overview"), lambda ui: ui.find("Settings", "list item"),
             "the Settings page", page_is("Settings")),
        Case("pinned row", '"CLI and Agents"', go("Overview"), lambda ui: ui.find("CLI and Agents", "list item"),
             "the CLI and Agents page", page_is("CLI and Agents")),
        Case("segmented control", 'Large Files\' "Folders"', go("Large Files", choose("Files")),
             lambda ui: ui.find("Folders", "check box"), "Folders alone checked, folders listed, the choice saved",
             lists_folders),
        Case("segmented control", 'Apps\' "Leftovers"', go("Apps", choose("Installed")),
             lambda ui: ui.find("Leftovers", "check box"), "Leftovers alone checked and the gone app's data listed",
             lists_leftovers),
        Case("tile", 'appearance "Dark"', go("Settings…", choose("Auto")), lambda ui: ui.find("Dark", "check box"),
             "Dark alone checked and saved", dark_saved),
        Case("check box", '"Check for updates automatically"', updates[0],
             lambda ui: ui.find("Check for updates automatically", "check box"), "the switch flipped and saved",
             updates[1]),
        Case("scope menu", 'the toolbar\'s "Documents"', go("Overview"), lambda ui: ui.find("Documents", "push button"),
             "its menu on screen, its items reported showing",
             lambda ui: ui.popup_window() and "Choose Folder…" in ui.menu_items("Documents") or None,
             undo=lambda ui: ui.escape(ui.popup_window)),
        Case("popover", "the Trash button", go("Overview"), trash_button, 'the "Trash" popover', popover,
             undo=close(popover)),
        Case("sheet", 'the popover\'s "Empty Trash…"', open_popover,
             lambda ui: ui.find("Empty Trash…", "push button"), 'the "Review Trash" sheet', sheet, undo=close(sheet)),
        Case("segmented control", 'the review sheet\'s "Name"', lambda ui: (open_sheet(ui), choose("Size")(ui)),
             lambda ui: ui.find("Name", "check box"), "Name alone checked and the items in name order",
             sorted_by_name, undo=close(sheet)),
        Case("check box", 'the review sheet\'s "keep.txt"', open_sheet,
             lambda ui: ui.find("keep.txt, ", "check box", prefix=True), "keep.txt unticked, two items to delete",
             unticked_keep, undo=close(sheet)),
        Case("sheet", 'the review sheet\'s "Delete…" after a cancelled question', lambda ui: (open_sheet(ui),
             ask_and_cancel(ui)), delete_button, 'the question asked again', asked, click=False,
             undo=lambda ui: (question(ui) and cancel_question(ui), close(sheet)(ui))),
        Case("combo box", 'Large Files\' "Larger than"', larger[0], combo("Larger than"), "another size saved",
             larger[1], click=False, act=pick_another),
        Case("combo box", 'Large Files\' "Last opened"', opened[0], combo("Last opened"), "another age saved",
             opened[1], click=False, act=pick_another),
        Case("combo box", 'Large Files\' "Last modified"', modified[0], combo("Last modified"), "another age saved",
             modified[1], click=False, act=pick_another),
        Case("pull-down item", 'Duplicates\' "Select", "Keep Newest"', copies_found,
             lambda ui: ui.find("Select", "push button"), "the menu closed and the older copy ticked",
             lambda ui: not ui.popup_window() and ui.shows("Delete 1 Copy (", "push button", prefix=True) or None,
             click=False, act=press_item("Keep Newest"), undo=deselect),
        Case("combo box", 'Duplicates\' "Minimum size"', minimum[0], combo("Minimum size"), "another size saved",
             minimum[1], click=False, act=pick_another),
        Case("pull-down item", 'Search\'s kind, "Folders"', go("Search"), search_kind,
             'the menu closed and the kind "Folders"',
             lambda ui: not ui.popup_window() and ui.shows("Folders", "push button") or None, click=False,
             act=press_item("Folders"), undo=lambda ui: press_item("Any kind")(ui, search_kind(ui))),
        Case("pull-down item", 'the toolbar\'s "Documents", "Home"', remember_scope,
             lambda ui: ui.find("Documents", "push button"), "the menu closed and the home the scope, saved",
             lambda ui: not ui.popup_window() and saved(home, "DiskSorvikScope") not in (None, scope["before"])
             or None, click=False, act=press_item("Home")),
    ]


# ---- the approval panel -------------------------------------------------------------------------

def approval_cases(home, engine, env):
    """The panel's rows: its tick boxes and its Delete, on a panel the real engine asks for."""
    pip, npm = home.path(".cache/pip"), home.path(".npm/_cacache")
    run = {}

    def ask(ui):
        if run.get("engine") is None or run["engine"].poll() is not None:
            run["engine"] = subprocess.Popen([engine, "clean", pip, npm], env=env, cwd="/", stdout=subprocess.PIPE,
                                             stderr=subprocess.PIPE)
        wait_for("the approval panel with both caches ticked", STEP_LIMIT,
                 lambda: ui.checked(tick(ui, "pip, ")) and ui.checked(tick(ui, "_cacache, ")))

    def tick(ui, start):
        return ui.find_where(lambda name, node: name.startswith(start) and node.getRoleName() == "check box")

    def deleted(ui):
        gone = not os.path.exists(pip) and os.path.exists(npm)
        return gone and run["engine"].poll() is not None or None

    def delete_one(ui):
        return ui.find("Delete 1 Item (", "push button", enabled=True, prefix=True)

    def retick(ui):
        node = tick(ui, "pip, ")
        if node is not None and not ui.checked(node):
            node.queryAction().doAction(0)

    return [
        Case("approval panel", 'the tick box of "pip"', ask, lambda ui: tick(ui, "pip, "),
             'pip unticked and "Delete 1 Item" armed',
             lambda ui: not ui.checked(tick(ui, "pip, ")) and ui.find("Delete 1 Item (", "push button", enabled=True,
                                                                        prefix=True) or None, undo=retick),
        Case("approval panel", '"Delete" with only pip ticked',
             lambda ui: (ask(ui), tick(ui, "_cacache, ").queryAction().doAction(0),
                         wait_for('"Delete 1 Item"', STEP_LIMIT, lambda: delete_one(ui))),
             delete_one, "pip deleted, the npm cache kept, the engine done",
             deleted, click=False),
    ], run


# ---- running the table --------------------------------------------------------------------------

def run_case(ui, case, way):
    """Does the case one way; returns a failure's text, or None."""
    what = f"{case.kind} {case.control} by {way}"
    try:
        case.setup(ui)
        node = wait_for(f"{case.control} to act on", STEP_LIMIT,
                        lambda: (lambda n: n if ui.enabled(n) else None)(case.find(ui)))
        if way == "click":
            ui.into_view(node)
            ui.click(node)
        elif case.act is not None:
            what += " (its first action, then the item's)"
            case.act(ui, node)
        else:
            action = node.queryAction()
            if action.nActions == 0:
                return f"{what}: it advertises no action"
            what += f" (its first action, {action.getName(0)!r})"
            action.doAction(0)
        wait_for(case.expect, STEP_LIMIT, lambda: case.holds(ui))
        print(f"ok: {what}: {case.expect}")
        return None
    except Exception as failure:  # a call the app never answers fails its row, not the table
        return f"{what}: {failure}"
    except SystemExit as failure:
        return f"{what}: {failure}"
    finally:
        if case.undo is not None:
            try:
                case.undo(ui)
            except SystemExit:
                pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--engine", required=True)
    args = parser.parse_args()
    engine = os.path.abspath(args.engine)

    home = make_home()
    env = home.environment()
    # The engine deletes only what a saved scan showed.
    subprocess.run([engine, "scan", "--path", home.root], env=env, check=True, stdout=subprocess.DEVNULL,
                   timeout=START_LIMIT)
    log_path = os.path.join(home.root, "app.log")
    server, _, _, process, log = start_app(args.app, home, log_path)
    failed = True
    ui = None
    run = {}
    try:
        import pyatspi

        ui = Ui(pyatspi, process, limit=STEP_LIMIT)
        wait_for("the Trash button with its items", START_LIMIT, lambda: ui.find("Trash, ", prefix=True))
        approvals, run = approval_cases(home, engine, env)
        failures = []
        for case in table(home) + approvals:
            for way in ("its first action", "click") if case.click else ("its first action",):
                failure = run_case(ui, case, way)
                if failure:
                    failures.append(failure)
                    print("FAILED:", failure, file=sys.stderr)
        if failures:
            raise SystemExit(f"{len(failures)} rows of the table failed:\n" + "\n".join(failures))
        failed = False
    finally:
        engine_run = run.get("engine")
        if engine_run is not None and engine_run.poll() is None:
            engine_run.kill()
            engine_run.wait(10)
        end_run(failed, ui, process, log, log_path, server, home.root)


if __name__ == "__main__":
    sys.exit(main())
