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
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from accessible import AccessibleApp  # noqa: E402
from fixture_home import FixtureHome  # noqa: E402
from xdisplay import own_accessibility_bus, save_png, start_xvfb, stop, wait_for  # noqa: E402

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


def read_widget(host):
    """The texts the widget tells assistive technologies: the ring's label and the main action."""
    if host.root() is None:
        return None
    found = {}
    for node in host.nodes():
        name = node.name or ""
        if re.fullmatch(r".+, (\d+%|<1%|—) used, .+ free", name):
            found["ring"] = name
        elif name.startswith("Clean ") or name == "Scan Now":
            found["action"] = name
        elif name == "Disk widget":
            found["extents"] = host.extents(node)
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

    home = FixtureHome("widget-e2e-", home=None)
    container = home["container"]
    now = int(time.time())
    write_atomically(os.path.join(container, "summary.json"), summary(1_500_000_000, now - 600))
    placement = [{"id": "e2e", "size": "medium", "x": PLACED_AT[0], "y": PLACED_AT[1], "change": "week"}]
    home.prefer({"Placements": json.dumps(placement)}, "com.qetra.DiskSorvik.Widgets.json")

    server, display = start_xvfb(home["fb"])
    own_accessibility_bus(home["runtime"])
    os.environ["DISPLAY"] = display
    host = subprocess.Popen([args.host, "--placed"], env=home.environment(display))
    try:
        import pyatspi

        seen = AccessibleApp(pyatspi, name="disk-sorvik-widgets")
        first = wait_for("the placed widget", START_LIMIT,
                         lambda: (lambda w: w if w and w.get("action") == "Clean 1.5 GB" and "ring" in w else None)(
                             read_widget(seen)))
        print("widget before:", first["ring"], "|", first["action"])
        extents = first.get("extents")
        if extents is None or (extents.x, extents.y) != PLACED_AT or (extents.width, extents.height) != (364, 170):
            raise SystemExit(f"the widget window is not where it was placed: {extents}")

        write_atomically(os.path.join(container, "summary.json"), summary(4_200_000_000, now))
        rewritten = time.monotonic()
        after = wait_for("the rewritten summary on the widget", REWRITE_LIMIT,
                         lambda: (lambda w: w if w and w.get("action") == "Clean 4.2 GB" else None)(
                             read_widget(seen)))
        print(f"widget after {time.monotonic() - rewritten:.2f} s:", after["ring"], "|", after["action"])
        time.sleep(0.3)  # let the new frame reach the screen before it is copied
        save_screenshot(home["fb"], args.screenshot, after.get("extents"))
        print("screenshot:", args.screenshot)
    finally:
        stop(host)
        stop(server)
        home.remove()


if __name__ == "__main__":
    sys.exit(main())
