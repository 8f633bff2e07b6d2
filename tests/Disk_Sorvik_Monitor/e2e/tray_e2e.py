#!/usr/bin/python3
"""The monitor's tray icon end to end: on an X server of its own with trayer as the tray host and (through
dbus-run-session) a session bus of its own, beside a stand-in for the running app. The real monitor must
dock its icon in the tray; a click on the icon opens the panel under it (a picture of it is saved), which
asks the running app for a background scan and which screen readers find on the accessibility bus as a
window named by its title; Ctrl+4 picks the Clean tab and Escape closes the panel, which then leaves the
accessibility tree; a second click on the icon closes the panel a first one opened; Scan in the icon's
menu reaches the app as a link; Quit there ends the monitor and takes the icon out of the tray. Menus take
the keyboard, and Qt leaves them out of the accessibility tree, so they are driven by keys."""

import argparse
import os
import subprocess
import sys
import threading
import time

from Xlib import X, error as xlib_error

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from accessible import AccessibleApp  # noqa: E402
from fixture_home import FixtureHome  # noqa: E402
from xdisplay import XInput, own_accessibility_bus, read_screen, save_png, start_xvfb, stop, wait_for  # noqa: E402

START_LIMIT = 30.0  # a cold start of the monitor, its first engine run and the accessibility bus
STEP_LIMIT = 30.0  # one click's effect, on a loaded machine
PANEL_WIDTH = 360


class Screen(XInput):
    """What the X server shows: windows by owner and their places; and the pointer and keyboard on it."""

    def __init__(self, name):
        super().__init__(name)
        self.root = self.display.screen().root
        self.pid_atom = self.display.intern_atom("_NET_WM_PID")
        self.tray_atom = self.display.intern_atom("_NET_SYSTEM_TRAY_S0")

    def hold_focus(self):
        """Gives the keyboard focus to a window of the test's own, as a window manager keeps it on the
        window a person works in while they use the tray; a bare X server would let it follow the pointer
        into the tray, and keys meant for a menu that closed would reach the tray host instead."""
        window = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, override_redirect=True)
        window.map()
        self.display.sync()
        wait_for("the focus window to show", STEP_LIMIT, lambda: self.viewable(window))
        window.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
        self.display.sync()

    def tray_owner(self):
        owner = self.display.get_selection_owner(self.tray_atom)
        return owner if owner != X.NONE else None

    def pid(self, window):
        try:
            prop = window.get_full_property(self.pid_atom, X.AnyPropertyType)
        except xlib_error.XError:
            return None
        return prop.value[0] if prop else None

    def descendants(self, window):
        try:
            children = window.query_tree().children
        except xlib_error.XError:
            return
        for child in children:
            yield child
            yield from self.descendants(child)

    def viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except xlib_error.XError:
            return False

    def width(self, window):
        """The window's width, or None once it is gone (a closed panel is destroyed, also while we look)."""
        try:
            return window.get_geometry().width
        except xlib_error.XError:
            return None

    def box(self, window):
        """(left, top, width, height) on the screen."""
        geometry = window.get_geometry()
        origin = self.root.translate_coords(window, 0, 0)
        return origin.x, origin.y, geometry.width, geometry.height

    def windows_of(self, pid, under=None):
        return [w for w in self.descendants(under or self.root) if self.pid(w) == pid and self.viewable(w)]

    def trayers(self, pid):
        found = []
        for window in self.root.query_tree().children:
            try:
                named = (window.get_wm_class() or ("", ""))[1] == "trayer"
            except xlib_error.XError:
                named = False
            if self.pid(window) == pid or named:
                found.append(window)
        return found

    def docked(self, tray_pid, pid):
        """The viewable windows of pid inside the tray's windows."""
        return [w for top in self.trayers(tray_pid) for w in self.windows_of(pid, under=top)]

    def top_windows_of(self, pid):
        return [w for w in self.root.query_tree().children if self.pid(w) == pid and self.viewable(w)]

    def ungrabbed(self):
        """True once no program holds the pointer or the keyboard. A closed pop-up's grab can outlive its
        window by a moment (the release is still on its way to the server), and a click in that moment
        goes to the pop-up that is gone. Asked by grabbing both for an instant; only call it while no
        pop-up is meant to be open, or the probe could take a grab that pop-up is about to ask for."""
        pointer = self.root.grab_pointer(False, X.ButtonPressMask, X.GrabModeAsync, X.GrabModeAsync,
                                         X.NONE, X.NONE, X.CurrentTime)
        if pointer == X.GrabSuccess:
            self.display.ungrab_pointer(X.CurrentTime)
        keyboard = self.root.grab_keyboard(False, X.GrabModeAsync, X.GrabModeAsync, X.CurrentTime)
        if keyboard == X.GrabSuccess:
            self.display.ungrab_keyboard(X.CurrentTime)
        self.display.sync()
        return pointer == X.GrabSuccess and keyboard == X.GrabSuccess


class App:
    """The stand-in for the running app: it holds the app's socket and prints each link it is handed."""

    def __init__(self, program, folder):
        self.process = subprocess.Popen([program, folder, "--hold-ms", "600000"], stdout=subprocess.PIPE, text=True)
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.strip())

    def links(self):
        return [line[len("link "):] for line in self.lines if line.startswith("link ")]


def settled(fbdir, box):
    """The box's picture once it is drawn: not one colour, and the same in two looks in a row."""
    first = read_screen(fbdir, box)[2]
    if len({pixel for row in first for pixel in (row[i:i + 3] for i in range(0, len(row), 3))}) < 8:
        return None
    time.sleep(0.1)
    return first == read_screen(fbdir, box)[2]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--monitor", required=True)
    parser.add_argument("--app", required=True, help="the single-instance stand-in that prints its links")
    parser.add_argument("--screenshot", required=True)
    args = parser.parse_args()

    home = FixtureHome("tray-e2e-", home=None)
    runtime = home["runtime"]
    os.makedirs(os.path.join(runtime, "com.qetra.DiskSorvik"), mode=0o700)
    fbdir = home["fb"]

    server, display = start_xvfb(fbdir)
    os.environ["DISPLAY"] = display
    # Driven by the pointer and the keys, read from the X server and, for the panel, from the accessibility bus.
    env = home.environment(display)
    own_accessibility_bus(env["XDG_RUNTIME_DIR"])
    children = []
    try:
        screen = Screen(display)
        screen.hold_focus()
        tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                                 "--height", "28", "--SetDockType", "true", "--transparent", "true",
                                 "--alpha", "0", "--tint", "0x303030"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        children.append(tray)
        wait_for("trayer to take the tray", START_LIMIT, screen.tray_owner)
        app = App(args.app, os.path.join(runtime, "com.qetra.DiskSorvik"))
        children.append(app.process)
        wait_for("the stand-in app to listen", START_LIMIT, lambda: "first" in app.lines)

        monitor = subprocess.Popen([args.monitor], env=env)
        children.append(monitor)
        # Docked means inside trayer's window, not a window of its own on the desktop. Trayer widens and moves
        # its window only after it has taken the icon in, so the icon's first place can be off the screen's
        # edge; it is read once it lies wholly on the screen and has not moved between two looks.
        screen_width = screen.display.screen().width_in_pixels
        last_box = []

        def icon_in_place():
            icon = next(iter(screen.docked(tray.pid, monitor.pid)), None)
            try:
                box = screen.box(icon) if icon else None
            except xlib_error.XError:
                box = None
            still = box is not None and last_box[-1:] == [box]
            last_box[:] = [box]
            return box if still and box[0] >= 0 and box[0] + box[2] <= screen_width else None

        left, top, width, height = wait_for("the monitor's icon docked in the tray", START_LIMIT, icon_in_place)
        print(f"icon docked at {left},{top} {width}x{height}")

        def panel_shown():
            return next((w for w in screen.top_windows_of(monitor.pid) if screen.width(w) == PANEL_WIDTH), None)

        screen.click(left + width // 2, top + height // 2)
        panel = wait_for("the panel", STEP_LIMIT, panel_shown)
        panel_box = screen.box(panel)
        print(f"panel at {panel_box}")
        if not (panel_box[1] >= top + height and abs(panel_box[0] - left) < 1024):
            raise SystemExit(f"the panel does not hang under the icon: {panel_box}")
        # Nothing was scanned yet: opening asks the running app for a scan in the background.
        wait_for("the background-scan link", STEP_LIMIT,
                 lambda: "disksorvik://scan?background=1&refresh=1" in app.links())
        import pyatspi
        reader = AccessibleApp(pyatspi, monitor, limit=STEP_LIMIT)

        def panel_on_bus(showing=True):
            return reader.find("Disk Sorvik", role="dialog", showing=showing)

        try:
            wait_for("the panel on the accessibility bus, named by its title", STEP_LIMIT, panel_on_bus)
        except SystemExit:
            print(reader.describe())
            raise
        # The picture shows the tray and the panel under it.
        shot = (min(left, panel_box[0]) - 16, 0, 1024, panel_box[1] + panel_box[3] + 16)
        screen.move(0, 700)  # the pointer out of the picture
        wait_for("the panel to be drawn", STEP_LIMIT, lambda: settled(fbdir, panel_box))
        save_png(fbdir, args.screenshot, shot)
        print("screenshot:", args.screenshot)

        # Ctrl+4 picks the Clean tab, which the monitor stores; Escape closes the panel.
        settings = os.path.join(home["config"], "com.qetra.DiskSorvik", "com.qetra.DiskSorvik.Monitor.json")
        screen.key("Control_L", "4")
        wait_for("the Clean tab to be stored", STEP_LIMIT,
                 lambda: os.path.exists(settings) and '"clean"' in open(settings).read())
        screen.key("Escape")
        wait_for("the panel to close", STEP_LIMIT, lambda: not panel_shown())
        wait_for("the closed panel to leave the accessibility tree", STEP_LIMIT,
                 lambda: panel_on_bus(showing=False) is None)

        # A click on the icon opens the panel, and a second one closes it rather than opening it again.
        screen.click(left + width // 2, top + height // 2)
        wait_for("the panel", STEP_LIMIT, panel_shown)
        screen.click(left + width // 2 + 1, top + height // 2 + 1)
        wait_for("the panel to close at the second click", STEP_LIMIT, lambda: not panel_shown())
        # A panel opened again by that click would be shown by the same turn of the monitor's loop that closed
        # it; the monitor answering the accessibility bus comes after that turn.
        if panel_on_bus() is not None or panel_shown():
            raise SystemExit("the second click on the icon opened the panel again")

        # The icon's menu: Open Disk Sorvik, Scan, Quit. Each right click lands on another spot of the icon:
        # two quick clicks on one spot would make a double click. A menu takes the keyboard when it opens
        # and is painted after that, so keys go to it once it is drawn.
        #
        # Qt closes every pop-up of a program that loses its activation, and the panel took the keyboard, which
        # made the monitor active: the panel's closing deactivates the monitor a moment later (Qt waits 400 ms
        # for a focus that may follow). On a loaded machine that can land just after the menu opened, and the
        # menu closes under the pointer as it would for a person clicking in that moment; like them, the
        # test clicks once more. A menu that opens at neither click or whose item does nothing still fails.
        def use_menu(spots, keys, done):
            for x, y in spots:
                wait_for("the last pop-up to let go of the pointer and keyboard", STEP_LIMIT, screen.ungrabbed)
                screen.click(x, y, button=3)
                try:
                    opened = wait_for("the icon's menu", STEP_LIMIT, lambda: next(
                        (w for w in screen.top_windows_of(monitor.pid) if screen.width(w) not in (PANEL_WIDTH, None)),
                        None))
                except SystemExit:
                    print("no menu seen: it did not open, or closed before a look; clicking again")
                    continue
                def drawn():
                    try:
                        return "closed" if not screen.viewable(opened) else settled(fbdir, screen.box(opened))
                    except xlib_error.XError:
                        return "closed"

                if wait_for("the menu to be drawn", STEP_LIMIT, drawn) == "closed":
                    print("the menu closed as it opened; clicking again")
                    continue
                for key in keys:
                    screen.key(key)
                try:
                    return wait_for("the menu's item to act", STEP_LIMIT, done)
                except SystemExit:
                    if screen.viewable(opened):
                        raise
                    print("the menu closed before its item was chosen; clicking again")
            raise SystemExit("the icon's menu closed at each of its clicks")

        use_menu([(left + width // 2, top + height // 2), (left + width // 2 + 2, top + height // 2 + 2)],
                 ["Down", "Down", "Return"], lambda: "disksorvik://scan" in app.links())
        print("links the app received:", app.links())

        use_menu([(left + 3, top + 3), (left + 5, top + 5)], ["Up", "Return"], lambda: monitor.poll() is not None)
        code = monitor.wait(STEP_LIMIT * 2)
        if code != 0:
            raise SystemExit(f"the monitor exited with {code}")
        wait_for("the icon to leave the tray", STEP_LIMIT, lambda: not screen.docked(tray.pid, monitor.pid))
        if tray.poll() is not None:
            raise SystemExit("trayer ended with the monitor")
        print("the monitor quit and its icon is gone")
    finally:
        for child in reversed(children):
            stop(child)
        stop(server)
        home.remove()


if __name__ == "__main__":
    sys.exit(main())
