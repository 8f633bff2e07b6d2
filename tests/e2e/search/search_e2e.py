#!/usr/bin/python3
"""The Search page end to end: the real app on an X server and (through dbus-run-session) a session bus of
its own, in a fixture home that it scans at launch. A later launch's search link opens the page, a word
typed on the keyboard into its field shows exactly the matching rows, and a link with words of its own
replaces them. The app is read the way assistive technologies read it; a screenshot is saved for people
to look at."""

import argparse
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from xdisplay import APP_FOLDERS, application, save_png, start_app, stop, wait_for, walk  # noqa: E402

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


def make_home(root):
    home = os.path.join(root, "home")
    for path, size in FILES.items():
        full = os.path.join(home, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(b"x" * size)
    folders = {}
    for name in APP_FOLDERS:
        folders[name] = os.path.join(root, name)
        os.makedirs(folders[name], mode=0o700)
    prefs = os.path.join(folders["config"], "com.qetra.DiskSorvik")
    os.makedirs(prefs)
    with open(os.path.join(prefs, "com.qetra.DiskSorvik.json"), "w") as f:
        # No background monitor: the test owns the session bus and looks only at the app.
        json.dump({"DiskSorvikScope": home, "DiskSorvikMonitorOff": True}, f)
    return home, folders


class Accessible:
    """The running app as assistive technologies see it."""

    def __init__(self, pyatspi):
        self.pyatspi = pyatspi

    def app(self):
        return application(self.pyatspi, "disk-sorvik")

    def nodes(self):
        app = self.app()
        if app is None:
            return []
        app.clearCache()
        return list(walk(app))

    def window_title(self):
        for node in self.nodes():
            if node.getRole() == self.pyatspi.ROLE_FRAME:
                return node.name
        return None

    def field(self):
        for node in self.nodes():
            if node.name == "Search files and folders" and node.getRole() == self.pyatspi.ROLE_TEXT:
                return node
        return None

    def field_text(self):
        field = self.field()
        if field is None:
            return None
        text = field.queryText()
        return text.getText(0, text.characterCount)

    def field_focused(self):
        field = self.field()
        return field is not None and field.getState().contains(self.pyatspi.STATE_FOCUSED)

    def result_names(self):
        """The Name column of the results table, top to bottom."""
        for node in self.nodes():
            if node.name != "Search results":
                continue
            table = node.queryTable()
            names = []
            for row in range(table.nRows):
                cell = table.getAccessibleAt(row, 1)
                names.append(cell.name if cell is not None else None)
            return names
        return None


class Keyboard:
    """Key presses through the X server, as a keyboard makes them."""

    def __init__(self, display_name):
        from Xlib import X, XK, display
        from Xlib.ext import xtest

        self.X, self.XK, self.xtest = X, XK, xtest
        self.display = display.Display(display_name)
        self.pid_atom = self.display.intern_atom("_NET_WM_PID")

    def focus_window_of(self, pid):
        """Gives the app's main window the input focus, as a window manager would (there is none here)."""
        root = self.display.screen().root
        for window in root.query_tree().children:
            prop = window.get_full_property(self.pid_atom, self.X.AnyPropertyType)
            if prop and prop.value[0] == pid and window.get_attributes().map_state == self.X.IsViewable:
                window.set_input_focus(self.X.RevertToParent, self.X.CurrentTime)
                self.display.sync()
                return True
        return False

    def type(self, text):
        for char in text:
            code = self.display.keysym_to_keycode(self.XK.string_to_keysym(char))
            self.xtest.fake_input(self.display, self.X.KeyPress, code)
            self.xtest.fake_input(self.display, self.X.KeyRelease, code)
            self.display.sync()


def launch_again(app, env, link):
    """A later launch hands its link to the running app and ends."""
    return subprocess.run([app, link], env=env, timeout=STEP_LIMIT, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--screenshot", required=True)
    args = parser.parse_args()

    root = tempfile.mkdtemp(prefix="search-e2e-")
    home, folders = make_home(root)
    folders["fb"] = fbdir = os.path.join(root, "fb")
    os.makedirs(fbdir)
    log_path = os.path.join(root, "app.log")
    server, display, env, app, log = start_app(args.app, folders, log_path, "1100x720", home=home)
    try:
        import pyatspi

        seen = Accessible(pyatspi)
        title = wait_for("the scan of the fixture home", START_LIMIT,
                         lambda: (lambda t: t if t and "Scanned" in t else None)(seen.window_title()))
        print("window:", title)

        if launch_again(args.app, env, "disksorvik://search") != 0:
            raise SystemExit("the search link was not taken")
        wait_for("the search field", STEP_LIMIT, seen.field)
        keyboard = Keyboard(display)
        if not seen.field_focused():
            keyboard.focus_window_of(app.pid)
        wait_for("the focus in the search field", STEP_LIMIT, seen.field_focused)

        keyboard.type("receipt")
        typed = wait_for("the rows of the typed word", STEP_LIMIT,
                         lambda: (lambda n: n if n is not None and set(n) == TYPED_ROWS else None)(seen.result_names()))
        print("typed 'receipt':", typed)
        if seen.field_text() != "receipt":
            raise SystemExit(f"the field reads {seen.field_text()!r}")

        if launch_again(args.app, env, "disksorvik://search?q=holiday") != 0:
            raise SystemExit("the search link with words was not taken")
        linked = wait_for("the rows of the link's words", STEP_LIMIT,
                          lambda: (lambda n: n if n is not None and set(n) == LINKED_ROWS else None)(
                              seen.result_names()))
        print("linked 'holiday':", linked, "| field:", seen.field_text())
        if seen.field_text() != "holiday":
            raise SystemExit(f"the field reads {seen.field_text()!r}")

        save_png(fbdir, args.screenshot)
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
        subprocess.run(["rm", "-rf", root])


if __name__ == "__main__":
    sys.exit(main())
