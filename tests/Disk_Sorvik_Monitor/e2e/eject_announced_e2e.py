#!/usr/bin/python3
"""A failed eject told to screen readers, end to end: the tray's panel (the monitor's own controller and
window, beside a stand-in for the system that refuses to eject a stick as busy) on an X server of its own,
with (through dbus-run-session) a session and an accessibility bus of its own. The test presses the
stick's Eject button the way a screen reader does, and its event listener, as a screen reader's, hears a
notification of the panel named "Couldn't eject. It's in use." appear."""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from accessible import AccessibleApp  # noqa: E402
from fixture_home import FixtureHome  # noqa: E402
from xdisplay import own_accessibility_bus, start_xvfb, stop, wait_for  # noqa: E402

LIMIT = 60.0  # a cold start of the accessibility bus and the panel, on a loaded machine
NOTE = "Couldn't eject. It's in use."


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--panel", required=True, help="the program that shows the panel with a busy stick")
    args = parser.parse_args()

    home = FixtureHome("eject-announced-e2e-", home=None)
    server, display = start_xvfb(home["fb"])
    env = home.environment(display)
    own_accessibility_bus(env["XDG_RUNTIME_DIR"])
    os.environ["DISPLAY"] = display
    panel = None
    try:
        import pyatspi
        from gi.repository import GLib

        heard = []

        def listen(event):
            try:
                heard.append((event.source.getRoleName(), event.source.name or ""))
            except Exception:
                pass

        pyatspi.Registry.registerEventListener(listen, "object:property-change:accessible-name",
                                               "object:state-changed:showing")

        def announced():
            context = GLib.MainContext.default()
            while context.pending():
                context.iteration(False)
            return next((h for h in heard if h == ("notification", NOTE)), None)

        panel = subprocess.Popen([args.panel], env=env)
        reader = AccessibleApp(pyatspi, panel, limit=LIMIT)
        eject = wait_for("the stick's Eject button", LIMIT, lambda: reader.find("Eject STICK", "push button"))
        window = reader.find("Disk Sorvik", "dialog")
        if window is None:
            raise SystemExit("the panel is no window named Disk Sorvik:\n" + reader.describe())
        if announced():
            raise SystemExit("the note was announced before the eject")
        reader.act(eject)
        wait_for("the failed eject announced", LIMIT, announced)
        print("heard:", [h for h in heard if h[0] == "notification"])
        wait_for("the note shown under the stick", LIMIT, lambda: NOTE in reader.texts())
    finally:
        if panel is not None:
            stop(panel)
        stop(server)
        home.remove()


if __name__ == "__main__":
    sys.exit(main())
