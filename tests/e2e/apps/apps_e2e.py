#!/usr/bin/python3
"""Uninstalling an app end to end: the real app and engine in a home of their own, on their own X server
and (through dbus-run-session) their own session bus, driven the way assistive technologies do. The home
holds an AppImage with its menu entry, the icon the entry names, its settings, cache and state, another
app's entry and icon, and files of nobody's. The test starts the AppImage, opens the Apps page and selects
the app; its Show in Files, with no file manager on this desktop, says so in the app. Then its
Uninstall…: the sheet warns that the app is open until Quit ends it; the state is unticked and the rest
uninstalled. Afterwards exactly the AppImage, its entry, its icon, its settings and its cache are gone:
every other file of the home is still there."""

import argparse
import os
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from accessible import AccessibleApp  # noqa: E402
from fixture_home import FixtureHome  # noqa: E402
from xdisplay import end_run, start_app, wait_for  # noqa: E402

START_LIMIT = 60.0  # a cold start of the app, its engine and the accessibility bus
STEP_LIMIT = 60.0  # a load, a look at the processes, an uninstall


# ---- the fixture home ---------------------------------------------------------------------------

def home_without_scan():
    # The home holds the XDG folders where a desktop keeps them: the uninstall names its rows after them.
    home = FixtureHome("apps-e2e-", home=None, usual_places=True)
    # The home is the scope, scanned before the app starts (the apps and their data all live in it, and a
    # scan of the whole drive would take as long as the machine's disk is full); no background monitor
    # outliving the test.
    home.prefer({"DiskSorvikScope": home.home, "DiskSorvikScanOnLaunch": False, "DiskSorvikMonitorOff": True})
    return home


def install_notely(home):
    """An AppImage (a program that waits, so it can run) with its menu entry and its data; returns the
    paths the uninstall may remove and the app's data that is to stay."""
    app = home.path("Applications/Notely.AppImage")
    os.makedirs(os.path.dirname(app))
    shutil.copy("/bin/sleep", app)
    os.chmod(app, 0o755)
    entry = home.write(os.path.join(home["data"], "applications", "notely.desktop"),
                       data=f"[Desktop Entry]\nType=Application\nName=Notely\nExec={app} %F\nIcon=notely\n")
    icons = os.path.join(home["data"], "icons")
    removed = {app, entry, home.write(os.path.join(home["config"], "notely", "settings.json"), 512),
               home.write(os.path.join(home["cache"], "notely", "index", "pages.bin"), 64 * 1024),
               home.write(os.path.join(icons, "hicolor", "256x256", "apps", "notely.png"), 2048)}
    home.write(os.path.join(home["state"], "notely", "history.log"), 2048)
    # Files of other apps and of the person, next to Notely's: another app's entry and icon, and a theme's
    # own picture of the same name.
    home.write(os.path.join(home["data"], "applications", "notely-sync.desktop"),
               data="[Desktop Entry]\nType=Application\nName=Notely Sync\nExec=notely-sync\nIcon=notely-sync\n")
    home.write(os.path.join(icons, "hicolor", "48x48", "apps", "notely-sync.png"), 1024)
    home.write(os.path.join(icons, "Papirus", "48x48", "apps", "notely.svg"), 1024)
    home.write(os.path.join(home["config"], "notely-sync", "account.conf"), 256)
    home.write(os.path.join(home["cache"], "other-app", "blob.bin"), 4096)
    home.write("Documents/notely export.txt", 4096)
    return app, removed


def files_under(home):
    return {home.path(relative) for relative in home.files()}


# ---- the steps ----------------------------------------------------------------------------------

def sheet_button(app):
    """The sheet's own Uninstall button: its name carries the size it frees."""
    return app.find_where(lambda name, node: node.getRoleName() == "push button"
                          and name.startswith("Uninstall Notely ("))


def select_notely(app):
    # View ▸ Apps, as its menu item does.
    wait_for("the View menu's Apps item", START_LIMIT, lambda: app.find("Apps", "menu item", showing=False))
    app.find("Apps", "menu item", showing=False).queryAction().doAction(0)
    cell = wait_for("Notely in the apps table", STEP_LIMIT, lambda: app.find("Notely", "table cell"))
    cell.queryAction().doAction(0)  # selects its row
    wait_for("Notely's details", STEP_LIMIT, lambda: "Notely" in app.texts() and app.enabled(
        app.find("Uninstall…", "push button")))


def file_manager_on_the_bus():
    from gi.repository import Gio
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    names = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "ListActivatableNames", None, None, Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
    return "org.freedesktop.FileManager1" in names


def show_in_files_without_a_file_manager(app):
    """No file manager answers on the test's bus and no app opens folders in its home: Show in Files says so
    in the app, and OK closes the message."""
    if file_manager_on_the_bus():
        print("skipped Show in Files: this machine's session bus can start a file manager")
        return
    app.press("Show in Files")
    wait_for("the message that no file manager could show it", STEP_LIMIT,
             lambda: app.find("No file manager could show", "label", prefix=True))
    app.press("OK")
    wait_for("the message closed", STEP_LIMIT, lambda: app.find("No file manager could show", "label",
                                                                 prefix=True) is None)
    print("Show in Files said that no file manager could show the app")


def open_sheet(app):
    app.press("Uninstall…")
    wait_for("the uninstall sheet", STEP_LIMIT, lambda: sheet_button(app))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--engine", required=True)
    args = parser.parse_args()

    home = home_without_scan()
    # No app of this machine's own that opens folders reaches the programs.
    for variable, folder in (("XDG_DATA_DIRS", "system-share"), ("XDG_CONFIG_DIRS", "system-config")):
        os.environ[variable] = os.path.join(home.root, folder)
        os.makedirs(os.environ[variable])
    appimage, removed = install_notely(home)
    before = files_under(home)
    # The Apps page lists apps once its scope has a saved scan.
    env = home.environment(os.environ.get("DISPLAY", ""))
    subprocess.run([args.engine, "scan", "--path", home.home, "--json"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    log_path = os.path.join(home.root, "app.log")
    server, _, _, process, log = start_app(args.app, home, log_path)
    notely = subprocess.Popen([appimage, "600"], env=env)
    app = None
    failed = True
    try:
        import pyatspi

        app = AccessibleApp(pyatspi, process, limit=STEP_LIMIT)
        select_notely(app)
        show_in_files_without_a_file_manager(app)
        open_sheet(app)

        # Notely runs: the sheet says so and holds the uninstall until it has quit.
        wait_for("the warning that Notely is open", STEP_LIMIT, lambda: app.find("Notely is open.", "label"))
        if app.enabled(sheet_button(app)):
            raise SystemExit("the sheet offers the uninstall while Notely runs")
        app.press("Quit Notely")
        wait_for("Notely to quit", STEP_LIMIT, lambda: notely.poll() is not None)
        if notely.returncode != -signal.SIGTERM:
            raise SystemExit(f"Notely was not asked to quit but ended with {notely.returncode}")
        wait_for("the warning to go", STEP_LIMIT, lambda: app.find("Notely is open.", "label") is None)

        # Everything named after the app is ticked; the state is left behind. A box reads as its place and
        # its size ("Cache (~/.cache), 8 KB").
        def box(name):
            return app.find(name + ", ", "check box", prefix=True)
        for name in ("Menu entry (~/.local/share/applications)", "Settings (~/.config)", "Cache (~/.cache)",
                     "State (~/.local/state)", "Icons (~/.local/share/icons)"):
            if not app.checked(wait_for(f'the "{name}" box', STEP_LIMIT, lambda: box(name))):
                raise SystemExit(f'"{name}" is not ticked to begin with')
        box("State (~/.local/state)").queryAction().doAction(0)
        wait_for("the state unticked", STEP_LIMIT, lambda: not app.checked(box("State (~/.local/state)")))

        wait_for("the sheet's Uninstall, enabled", STEP_LIMIT, lambda: app.enabled(sheet_button(app)))
        sheet_button(app).queryAction().doAction(0)
        wait_for("the uninstall's outcome", STEP_LIMIT, lambda: app.find("Done", "push button"))
        wait_for("the removed files gone", STEP_LIMIT, lambda: not (removed & files_under(home)))

        gone = before - files_under(home)
        if gone != removed:
            raise SystemExit(f"removed {sorted(gone)}, expected exactly {sorted(removed)}")
        print("removed:", sorted(os.path.relpath(p, home.root) for p in gone))
        failed = False
    finally:
        if notely.poll() is None:
            notely.kill()
            notely.wait()
        end_run(failed, app, process, log, log_path, server, home.root)


if __name__ == "__main__":
    sys.exit(main())
