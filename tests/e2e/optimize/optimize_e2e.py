#!/usr/bin/python3
"""The Optimize page end to end: the real app and engine in a home of their own, on their own X server
and (through dbus-run-session) their own session bus, where this test plays the desktop's notification
server. The thumbnail cache of the fixture home is worth fixing; the test presses Fix the way assistive
technologies do, once with the app's window in front and once with it minimised. Both runs empty the
cache and leave a receipt with the freed bytes; only the run that ended unseen posts the notice.

The test stands in for the window manager: it gives the window the focus, and minimises it as a window
manager does (the window's WM_STATE set to iconic, the window unmapped, the focus moved away)."""

import argparse
import ctypes
import ctypes.util
import os
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from accessible import AccessibleApp  # noqa: E402
from fixture_home import FixtureHome  # noqa: E402
from xdisplay import start_app, wait_for  # noqa: E402

START_LIMIT = 60.0  # a cold start of the app, its engine and the accessibility bus
STEP_LIMIT = 60.0  # a fix run, its reload and its new checkup
THUMBNAIL_FILES = 50
THUMBNAIL_BYTES = 1026 * 4096  # whole blocks, so the allocated size is exactly known
FREED_TEXT = "210.1 MB freed"  # 50 files of 4,202,496 bytes, in decimal units with one fraction digit


# ---- the fixture home ---------------------------------------------------------------------------

def home_without_scan():
    home = FixtureHome("optimize-e2e-", home=None)
    # No scan at launch: the whole drive would hold the job centre for the length of the test. No
    # background monitor either: its own notices (a low disk) would reach the test's notification server.
    home.prefer({"DiskSorvikScanOnLaunch": False, "DiskSorvikMonitorOff": True})
    return home


def fill_thumbnails(cache):
    """Previews worth fixing: more than 200 MB, allocated for real (not sparse)."""
    for size in ("large", "normal"):
        os.makedirs(os.path.join(cache, "thumbnails", size), exist_ok=True)
    for i in range(THUMBNAIL_FILES):
        size = "large" if i % 2 else "normal"
        path = os.path.join(cache, "thumbnails", size, "%032x.png" % (i + 1))
        fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            os.posix_fallocate(fd, 0, THUMBNAIL_BYTES)
        finally:
            os.close(fd)


def thumbnail_files(cache):
    found = []
    for folder, _, files in os.walk(os.path.join(cache, "thumbnails")):
        found += [os.path.join(folder, name) for name in files]
    return found


# ---- the X server and the window manager's part -------------------------------------------------

class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class Desktop:
    """The few calls a window manager makes, through Xlib."""
    IS_VIEWABLE = 2
    ICONIC = 3
    REVERT_TO_PARENT = 2

    def __init__(self, display):
        x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                         ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_void_p)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                      ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        x.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        self.x = x
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise SystemExit("cannot open the X display " + display)
        self.root = x.XDefaultRootWindow(self.dpy)

    def atom(self, name):
        return self.x.XInternAtom(self.dpy, name.encode(), 0)

    def pid_of(self, window):
        kind, form, items, rest = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = self.x.XGetWindowProperty(self.dpy, window, self.atom("_NET_WM_PID"), 0, 1, 0, 6,  # CARDINAL
                                           ctypes.byref(kind), ctypes.byref(form), ctypes.byref(items),
                                           ctypes.byref(rest), ctypes.byref(data))
        pid = None
        if status == 0 and data.value and items.value == 1 and form.value == 32:
            pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
        if data.value:
            self.x.XFree(data)
        return pid

    def attributes(self, window):
        attributes = XWindowAttributes()
        self.x.XGetWindowAttributes(self.dpy, window, ctypes.byref(attributes))
        return attributes

    def main_window(self, pid):
        """The largest viewable top-level window of the process, if any."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        self.x.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                          ctypes.byref(count))
        best, area = None, 0
        for i in range(count.value):
            window = children[i]
            if self.pid_of(window) != pid:
                continue
            attributes = self.attributes(window)
            if attributes.map_state == self.IS_VIEWABLE and attributes.width * attributes.height > area:
                best, area = window, attributes.width * attributes.height
        if children:
            self.x.XFree(children)
        return best

    def focus(self, window):
        self.x.XSetInputFocus(self.dpy, window, self.REVERT_TO_PARENT, 0)
        self.x.XSync(self.dpy, 0)

    def minimise(self, window):
        state = (ctypes.c_ulong * 2)(self.ICONIC, 0)
        wm_state = self.atom("WM_STATE")
        self.x.XChangeProperty(self.dpy, window, wm_state, wm_state, 32, 0, ctypes.cast(state, ctypes.c_void_p), 2)
        self.x.XUnmapWindow(self.dpy, window)
        self.x.XSetInputFocus(self.dpy, self.root, self.REVERT_TO_PARENT, 0)
        self.x.XSync(self.dpy, 0)

    def is_viewable(self, window):
        return self.attributes(window).map_state == self.IS_VIEWABLE


# ---- the desktop's notification server ----------------------------------------------------------

class NotificationServer:
    """org.freedesktop.Notifications on the session bus, recording every Notify call."""
    INTERFACE = """
    <node><interface name="org.freedesktop.Notifications">
      <method name="GetCapabilities"><arg type="as" direction="out"/></method>
      <method name="Notify">
        <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
        <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
        <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
      </method>
      <method name="CloseNotification"><arg type="u" direction="in"/></method>
      <method name="GetServerInformation">
        <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
        <arg type="s" direction="out"/>
      </method>
      <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    </interface></node>"""

    def __init__(self):
        from gi.repository import Gio, GLib
        self.Gio, self.GLib = Gio, GLib
        self.calls = []
        self.lock = threading.Lock()
        self.owned = threading.Event()
        self.connection = None
        self.context = GLib.MainContext()
        self.loop = GLib.MainLoop(self.context)
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()
        if not self.owned.wait(20):
            raise SystemExit("could not own org.freedesktop.Notifications on the session bus")

    def serve(self):
        Gio, GLib = self.Gio, self.GLib
        self.context.push_thread_default()
        info = Gio.DBusNodeInfo.new_for_xml(self.INTERFACE)
        self.connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.connection.register_object("/org/freedesktop/Notifications", info.interfaces[0], self.called)
        Gio.bus_own_name_on_connection(self.connection, "org.freedesktop.Notifications",
                                       Gio.BusNameOwnerFlags.NONE, lambda *_: self.owned.set(), None)
        self.loop.run()

    def called(self, connection, sender, path, interface, method, parameters, invocation):
        GLib = self.GLib
        if method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("fake", "tests", "1", "1.2")))
        elif method == "Notify":
            app, replaces, icon, summary, body, actions, hints, timeout = parameters.unpack()
            with self.lock:
                self.calls.append({"app": app, "replaces": replaces, "summary": summary, "body": body,
                                   "actions": actions, "hints": hints})
                number = len(self.calls)
            invocation.return_value(GLib.Variant("(u)", (number,)))
        else:
            invocation.return_value(None)

    def notices(self):
        with self.lock:
            return list(self.calls)

    def click(self, number):
        """The person clicks the notice: the server reports its default action."""
        self.connection.emit_signal(None, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                    "ActionInvoked", self.GLib.Variant("(us)", (number, "default")))

    def stop(self):
        self.loop.quit()


# ---- the runs -----------------------------------------------------------------------------------

def run_fix(app, cache):
    """Presses Fix on the ticked thumbnail cache and waits for its receipt; returns the receipt's texts."""
    wait_for("the thumbnail cache worth fixing", STEP_LIMIT,
             lambda: app.find("Fix Thumbnail cache", "check box") is not None)
    app.press("Fix")
    wait_for("the fixture's thumbnails to be gone", STEP_LIMIT, lambda: not thumbnail_files(cache))
    texts = wait_for("the receipt", STEP_LIMIT,
                     lambda: (lambda t: t if "The fix worked" in t else None)(app.texts()))
    return texts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    args = parser.parse_args()

    home = home_without_scan()
    fill_thumbnails(home["cache"])
    # The desktop's notification server is on the bus before the app starts.
    notices = NotificationServer()
    log_path = os.path.join(home.root, "app.log")
    server, display, _, process, log = start_app(args.app, home, log_path, arguments=("disksorvik://optimize",))
    failed = True
    try:
        import pyatspi

        app = AccessibleApp(pyatspi, process, limit=STEP_LIMIT)
        desktop = Desktop(display)
        window = wait_for("the app's window", START_LIMIT, lambda: desktop.main_window(process.pid))
        desktop.focus(window)
        wait_for("the window to be active", START_LIMIT, app.window_active)

        # In front: the receipt shows, nothing is posted.
        texts = run_fix(app, home["cache"])
        if f"{FREED_TEXT} · just now" not in texts:
            raise SystemExit(f"the receipt does not show {FREED_TEXT}: {texts}")
        print("receipt in front:", [t for t in texts if "freed" in t])

        # Minimised before the run: the notice goes out.
        fill_thumbnails(home["cache"])
        app.press("Done")
        wait_for("the new checkup", STEP_LIMIT, lambda: app.find("Check Again", "push button") is not None
                 and app.find("Fix Thumbnail cache", "check box") is not None)
        desktop.minimise(window)
        wait_for("the window to lose the focus", STEP_LIMIT, lambda: not app.window_active())
        texts = run_fix(app, home["cache"])
        if f"{FREED_TEXT} · just now" not in texts:
            raise SystemExit(f"the receipt does not show {FREED_TEXT}: {texts}")
        posted = wait_for("the finish notice", STEP_LIMIT, notices.notices)
        # Messages of one connection arrive in order: a notice of the first run would be here already.
        if len(posted) != 1:
            raise SystemExit(f"expected one notice, the one of the unseen run: {posted}")
        notice = posted[0]
        print("notice:", notice["summary"], "|", notice["body"])
        if notice["summary"] != "Optimize" or notice["body"] != f"The fix worked · {FREED_TEXT}":
            raise SystemExit(f"unexpected notice: {notice}")
        if notice["hints"].get("desktop-entry") != "com.qetra.DiskSorvik" or "default" not in notice["actions"]:
            raise SystemExit(f"the notice does not open the app: {notice}")

        # Clicking the notice brings the window back.
        notices.click(1)
        wait_for("the window back on the screen", STEP_LIMIT, lambda: desktop.is_viewable(window))
        failed = False
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(20)
        except subprocess.TimeoutExpired:
            process.kill()
        log.close()
        if failed:
            with open(log_path) as f:
                sys.stderr.write("---- the app's log ----\n" + f.read())
        notices.stop()
        server.terminate()
        server.wait(10)
        home.remove()


if __name__ == "__main__":
    sys.exit(main())
