"""An X server of a test's own, pictures of its screen, a pointer and keyboard on it, a walk over what assistive
technologies see, and the end of what ran on it, for the end-to-end tests of our windowed programs. Xvfb mirrors its screen into a file (XWD) that is read here without any X client library."""

import os
import select
import struct
import subprocess
import sys
import time
import zlib


def start_xvfb(fbdir, size="1024x768"):
    """An X server on a display number it picks itself; its screen is mirrored into fbdir. It never resets: by
    default a server resets when its last client leaves, and a program connecting right then (the app, just
    after the accessibility bus launcher has set its property on the screen and gone) is refused."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
                               "-nolisten", "tcp", "-noreset", "-fbdir", fbdir], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            server.kill()
            raise SystemExit("Xvfb did not report a display")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def start_window_manager(display, env, limit=20.0):
    """A window manager on the display, as a person's desktop has one: it gives a new window the keyboard
    unless the window asks not to take it, and Alt+Tab moves the keyboard between windows. Returns once it
    manages the screen."""
    from Xlib import X, display as xdisplay
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=dict(env, DISPLAY=display),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    connection = xdisplay.Display(display)
    check = connection.intern_atom("_NET_SUPPORTING_WM_CHECK")
    try:
        wait_for("the window manager", limit,
                 lambda: manager.poll() is None and connection.screen().root.get_full_property(check, X.AnyPropertyType))
    finally:
        connection.close()
    return manager


def wait_for(what, limit, check):
    """The first true answer of check, asked again and again for up to limit seconds."""
    deadline = time.monotonic() + limit
    last = None
    while time.monotonic() < deadline:
        last = check()
        if last:
            return last
        time.sleep(0.05)
    raise SystemExit(f"timed out waiting for {what}; last seen: {last}")


def stop(process, limit=10):
    """Ends a program started for the test: asked first, killed when it does not listen."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(limit)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(limit)


def end_run(failed, app, process, log, log_path, server, root):
    """Ends an app run on the test's own display: on failure first what the app showed (app.describe()) and its
    log, then the app, the X server and the test's folder (unless root is None) go."""
    if failed and app is not None:
        try:
            sys.stderr.write("---- what the app shows ----\n" + app.describe() + "\n")
        except Exception:
            pass
    stop(process, 20)
    log.close()
    if failed:
        with open(log_path) as f:
            sys.stderr.write("---- the app's log ----\n" + f.read())
    if getattr(server, "window_manager", None) is not None:
        stop(server.window_manager)
    stop(server)
    if root is not None:
        subprocess.run(["rm", "-rf", root])


def read_screen(fbdir, box=None):
    """The screen (or the box (left, top, width, height) of it, clipped to the screen) as
    (width, height, rows of RGB bytes)."""
    with open(os.path.join(fbdir, "Xvfb_screen0"), "rb") as f:
        data = f.read()
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
    if bits_per_pixel != 32:
        raise SystemExit(f"unexpected screen format: {bits_per_pixel} bits per pixel")
    pixels = header_size + ncolors * 12
    left, top, w, h = box if box is not None else (0, 0, width, height)
    left, top = max(0, left), max(0, top)
    w, h = min(width - left, w), min(height - top, h)
    rows = []
    for y in range(top, top + h):
        line = data[pixels + y * bytes_per_line + left * 4: pixels + y * bytes_per_line + (left + w) * 4]
        row = bytearray()
        for x in range(0, len(line), 4):
            b, g, r = (line[x], line[x + 1], line[x + 2]) if byte_order == 0 else (line[x + 3], line[x + 2], line[x + 1])
            row += bytes((r, g, b))
        rows.append(bytes(row))
    return w, h, rows


def save_png(fbdir, path, box=None):
    """The screen, or a box of it, written as a PNG."""
    w, h, rows = read_screen(fbdir, box)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(b"".join(b"\x00" + row for row in rows))) + chunk(b"IEND", b""))


def walk(node, depth=0):
    """The node and everything below it in the accessibility tree, depth first."""
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def own_accessibility_bus(runtime):
    """Gives the accessibility bus of this test's session bus its socket in the folder runtime. Without a
    runtime folder the bus launcher falls back to one path in the home for every session, so tests running at
    once replaced each other's bus socket and their programs went missing from the bus. Call it before
    anything reaches the accessibility bus: the launcher starts on first use."""
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "UpdateActivationEnvironment", GLib.Variant("(a{ss})", ({"XDG_RUNTIME_DIR": runtime},)),
                  None, Gio.DBusCallFlags.NONE, -1, None)
    os.environ["XDG_RUNTIME_DIR"] = runtime


def start_app(app, home, log_path, size="1280x900", arguments=(), window_manager=False):
    """Starts the program app with arguments on an X server of its own (its screen mirrored into home["fb"]),
    with a window manager when asked, in the folders of home (a FixtureHome) and with its own accessibility
    bus, its messages going to log_path. Returns (X server, display, environment, program, log); the window
    manager goes with the X server in end_run."""
    server, display = start_xvfb(home["fb"], size)
    env = home.environment(display)
    own_accessibility_bus(env["XDG_RUNTIME_DIR"])
    os.environ["DISPLAY"] = display
    server.window_manager = start_window_manager(display, env) if window_manager else None
    log = open(log_path, "w")
    process = subprocess.Popen([app, *arguments], env=env, stdout=subprocess.DEVNULL, stderr=log)
    return server, display, env, process, log


class XInput:
    """A pointer and a keyboard on the test's X server, pressed through XTEST as a person's devices press
    them, and the input focus given to a program's window as a window manager (there is none here) gives it."""

    def __init__(self, display_name):
        from Xlib import X, XK, display
        from Xlib.ext import xtest
        self.X, self.XK, self.xtest = X, XK, xtest
        self.display = display.Display(display_name)

    def click(self, x, y, button=1):
        self.xtest.fake_input(self.display, self.X.MotionNotify, x=x, y=y)
        self.display.sync()
        time.sleep(0.05)  # the pointer's move reaches the window before its press
        self.xtest.fake_input(self.display, self.X.ButtonPress, button)
        self.xtest.fake_input(self.display, self.X.ButtonRelease, button)
        self.display.sync()

    def move(self, x, y):
        self.xtest.fake_input(self.display, self.X.MotionNotify, x=x, y=y)
        self.display.sync()

    def key(self, *names):
        """Presses the keys together (a modifier first), then lets them go."""
        codes = [self.display.keysym_to_keycode(self.XK.string_to_keysym(name)) for name in names]
        for code in codes:
            self.xtest.fake_input(self.display, self.X.KeyPress, code)
        for code in reversed(codes):
            self.xtest.fake_input(self.display, self.X.KeyRelease, code)
        self.display.sync()

    def switch_window(self, limit=10.0):
        """Alt+Tab, as a hand does it: Alt stays down until the window manager shows its window switcher, and
        the switch happens as Alt goes up."""
        alt, tab = (self.display.keysym_to_keycode(self.XK.string_to_keysym(name)) for name in ("Alt_L", "Tab"))
        before = self._popups()
        self.xtest.fake_input(self.display, self.X.KeyPress, alt)
        self.xtest.fake_input(self.display, self.X.KeyPress, tab)
        self.display.sync()
        try:
            wait_for("the window manager's window switcher", limit, lambda: self._popups() - before)
        finally:
            self.xtest.fake_input(self.display, self.X.KeyRelease, tab)
            self.xtest.fake_input(self.display, self.X.KeyRelease, alt)
            self.display.sync()

    def _popups(self):
        """The viewable top-level windows that no window manager frames (popups, the switcher)."""
        found = set()
        for window in self.display.screen().root.query_tree().children:
            try:
                attributes = window.get_attributes()
            except Exception:
                continue
            if attributes.map_state == self.X.IsViewable and attributes.override_redirect:
                found.add(window.id)
        return found

    def type(self, text):
        for char in text:
            self.key(char)

    def _windows_of(self, pid):
        """The program's viewable top-level windows, each with whether it is a popup (an unmanaged window, as an
        open menu is)."""
        pid_atom = self.display.intern_atom("_NET_WM_PID")
        for window in self.display.screen().root.query_tree().children:
            try:
                prop = window.get_full_property(pid_atom, self.X.AnyPropertyType)
                attributes = window.get_attributes()
            except Exception:
                continue
            if prop and prop.value[0] == pid and attributes.map_state == self.X.IsViewable:
                yield window, bool(attributes.override_redirect)

    def window_of(self, pid, popups=False):
        """The program's first viewable top-level window, popups left out unless asked for; None when none shows."""
        return next((window for window, popup in self._windows_of(pid) if popups or not popup), None)

    def popup_of(self, pid):
        """The program's first popup on screen, such as an open menu; None when none shows."""
        return next((window for window, popup in self._windows_of(pid) if popup), None)

    def focus_window_of(self, pid):
        """Gives the program's viewable top-level window the input focus; False when it has none."""
        window = self.window_of(pid, popups=True)
        if window is None:
            return False
        window.set_input_focus(self.X.RevertToParent, self.X.CurrentTime)
        self.display.sync()
        return True

    def close_window_of(self, pid):
        """Asks the program's window to close, as a window manager's close button does (WM_DELETE_WINDOW);
        False when it shows none."""
        from Xlib import protocol
        window = self.window_of(pid)
        if window is None:
            return False
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, 0, 0, 0, 0]))
        window.send_event(event)
        self.display.sync()
        return True
