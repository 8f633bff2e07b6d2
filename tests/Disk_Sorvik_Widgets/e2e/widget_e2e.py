#!/usr/bin/python3
"""The widget host end to end: one medium widget placed before, the real host started as the login
entry starts it, on its own X server and (through dbus-run-session) its own session bus. The widget is
read the way assistive technologies read it; after the scan summary is rewritten, its new texts must
show within five seconds. A screenshot of the widget is saved for people to look at."""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from xdisplay import application, own_accessibility_bus, save_png, start_xvfb, stop, wait_for, walk  # noqa: E402

PLACED_AT = (200, 150)
REWRITE_LIMIT = 5.0  # seconds from the rewrite to the new text on the widget
START_LIMIT = 30.0  # a cold start of the host and the accessibility bus


def summary(safe_bytes, scanned_at):
    return {
        "schema": 1, "scannedAt": scanned_at, "volumeName": "Computer",
        "totalBytes": 500_000_000_000, "usedBytes": 347_000_000_000, "freeBytes": 153_000_000_000,
        "hiddenBytes": 9_000_000_000,
        "categories": [{"id": "system", "label": "System", "bytes": 120_000_000_000},
                       {"id": "developer", "label": "Developer", "bytes": 88_000_000_000}],
        "safeBytes": safe_bytes, "safeCount": 12,
    }


def write_atomically(path, document):
    temporary = path + ".tmp"
    with open(temporary, "w") as f:
        json.dump(document, f)
    os.chmod(temporary, 0o600)
    os.rename(temporary, path)


def host_app(pyatspi):
    return application(pyatspi, "disk-sorvik-widgets")


def read_widget(pyatspi):
    """The texts the widget tells assistive technologies: the ring's label and the main action."""
    app = host_app(pyatspi)
    if app is None:
        return None
    app.clearCache()
    found = {}
    for node in walk(app):
        name = node.name or ""
        if re.fullmatch(r".+, (\d+%|<1%|—) used, .+ free", name):
            found["ring"] = name
        elif name.startswith("Clean ") or name == "Scan Now":
            found["action"] = name
        elif name == "Disk widget":
            found["extents"] = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return found


def save_screenshot(fbdir, path, extents):
    """The widget with a margin of the desktop around it."""
    box = None
    if extents is not None:
        margin = 16
        box = (extents.x - margin, extents.y - margin, extents.width + 2 * margin, extents.height + 2 * margin)
    save_png(fbdir, path, box)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--screenshot", required=True)
    args = parser.parse_args()

    root = tempfile.mkdtemp(prefix="widget-e2e-")
    container = os.path.join(root, "container")
    config = os.path.join(root, "config")
    runtime = os.path.join(root, "run")
    fbdir = os.path.join(root, "fb")
    for folder in (container, os.path.join(config, "com.qetra.DiskSorvik"), runtime, fbdir):
        os.makedirs(folder, mode=0o700)
    now = int(time.time())
    write_atomically(os.path.join(container, "summary.json"), summary(1_500_000_000, now - 600))
    placement = [{"id": "e2e", "size": "medium", "x": PLACED_AT[0], "y": PLACED_AT[1], "change": "week"}]
    with open(os.path.join(config, "com.qetra.DiskSorvik", "com.qetra.DiskSorvik.Widgets.json"), "w") as f:
        json.dump({"Placements": json.dumps(placement)}, f)

    server, display = start_xvfb(fbdir)
    own_accessibility_bus(runtime)
    env = dict(os.environ, DISPLAY=display, HOME=root, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime,
               XDG_STATE_HOME=os.path.join(root, "state"), SORVIK_GROUP_CONTAINER=container,
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               LANG="C.UTF-8", LC_ALL="C.UTF-8")  # the checks read figures as the C locale writes them
    env.pop("QT_QPA_PLATFORM", None)  # the host picks X on its own
    os.environ["DISPLAY"] = display
    host = subprocess.Popen([args.host, "--placed"], env=env)
    try:
        import pyatspi

        first = wait_for("the placed widget", START_LIMIT,
                         lambda: (lambda w: w if w and w.get("action") == "Clean 1.5 GB" and "ring" in w else None)(
                             read_widget(pyatspi)))
        print("widget before:", first["ring"], "|", first["action"])
        extents = first.get("extents")
        if extents is None or (extents.x, extents.y) != PLACED_AT or (extents.width, extents.height) != (364, 170):
            raise SystemExit(f"the widget window is not where it was placed: {extents}")

        write_atomically(os.path.join(container, "summary.json"), summary(4_200_000_000, now))
        rewritten = time.monotonic()
        after = wait_for("the rewritten summary on the widget", REWRITE_LIMIT,
                         lambda: (lambda w: w if w and w.get("action") == "Clean 4.2 GB" else None)(
                             read_widget(pyatspi)))
        print(f"widget after {time.monotonic() - rewritten:.2f} s:", after["ring"], "|", after["action"])
        time.sleep(0.3)  # let the new frame reach the screen before it is copied
        save_screenshot(fbdir, args.screenshot, after.get("extents"))
        print("screenshot:", args.screenshot)
    finally:
        stop(host)
        stop(server)
        subprocess.run(["rm", "-rf", root])


if __name__ == "__main__":
    sys.exit(main())
