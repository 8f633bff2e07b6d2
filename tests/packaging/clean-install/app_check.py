#!/usr/bin/python3
"""The installed app, as a user starts it, on an X server of its own: every sidebar row shows its icon
(drawn through Qt's SVG plugins), and each administrator task, started with its Run… button on the
Optimize page, goes through the helper's socket, polkit and the sandboxed helper service, and is
recorded as done in /var/lib/disk-sorvik/maintenance-runs.json."""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from accessible import AccessibleApp  # noqa: E402
from fixture_home import FixtureHome  # noqa: E402
from xdisplay import end_run, read_screen, start_app, wait_for, walk  # noqa: E402

APP = "/usr/bin/disk-sorvik"
RUNS = "/var/lib/disk-sorvik/maintenance-runs.json"
START_LIMIT = 90.0
TASK_LIMIT = 300.0
TASKS = (("dns", "DNS cache"), ("spotlight", "File index"), ("icon-cache", "Icon cache"))


def icon_ink(fbdir, box):
    """How many pixels of a sidebar row's icon frame differ clearly from the row's own background."""
    x, y, w, h = box
    _, _, rows = read_screen(fbdir, (x + 8, y, 20, h))
    background = rows[0][0:3]  # the frame's corner, where no icon is drawn
    ink = 0
    for row in rows:
        for i in range(0, len(row), 3):
            if max(abs(row[i + k] - background[k]) for k in range(3)) > 48:
                ink += 1
    return ink


def sidebar_rows(app, pyatspi):
    for node in app.nodes():
        try:
            if node.name == "Sidebar" and node.getRoleName() in ("list", "table", "tree"):
                rows = []
                for child in walk(node):
                    if child is node or child.getRoleName() not in ("list item", "table cell", "tree item"):
                        continue
                    box = child.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    if box.width > 0 and box.height > 0:
                        rows.append((child.name, (box.x, box.y, box.width, box.height)))
                return rows
        except Exception:
            continue
    return []


def runs():
    try:
        with open(RUNS) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def run_button(app, tile):
    for node in app.nodes():
        try:
            if node.name != tile:
                continue
            for child in walk(node):
                if child.name == "Run…" and child.getRoleName() == "push button" and app.enabled(child):
                    return child
        except Exception:
            continue
    return None


def main():
    import pyatspi
    folders = FixtureHome("sorvik-e2e-")
    folders.prefer({"DiskSorvikScanOnLaunch": False, "DiskSorvikMonitorOff": True})
    root = folders.root
    log_path = os.path.join(root, "app.log")
    server, display, env, process, log = start_app(APP, folders, log_path)
    app = AccessibleApp(pyatspi, process, limit=START_LIMIT)
    failed = True
    try:
        rows = wait_for("the sidebar's rows on screen", START_LIMIT, lambda: sidebar_rows(app, pyatspi))
        inks = wait_for("every sidebar icon drawn", START_LIMIT,
                        lambda: (lambda found: found if all(n > 8 for _, n in found) else None)(
                            [(name, icon_ink(folders["fb"], box)) for name, box in rows]))
        print("sidebar icons (row: pixels of ink):", ", ".join(f"{name}: {n}" for name, n in inks))

        subprocess.run([APP, "disksorvik://optimize"], env=env, check=True, timeout=60)
        for task, tile in TASKS:
            started = int(time.time() * 1000)
            button = wait_for(f'the "Run…" button of "{tile}"', START_LIMIT, lambda: run_button(app, tile))
            button.queryAction().doAction(0)
            run = wait_for(f"a new record of {task}", TASK_LIMIT,
                           lambda: (lambda r: r if r and r.get("time_ms", 0) >= started else None)(runs().get(task)))
            print(f"{task}: {run['result']}")
            if run["result"] != "done":
                raise SystemExit(f"{task} was not done: {run}")
        failed = False
    finally:
        end_run(failed, app, process, log, log_path, server, root)


if __name__ == "__main__":
    main()
