#!/usr/bin/env python3
"""Opens the monitor's tray panel for the idle bench: clicks its icon docked in trayer and waits for the
panel, a top-level window of the monitor, to show. Exits with a message when there is no docked icon or
no panel.
    open_panel.py MONITOR_PID"""

import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "support"))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "Disk_Sorvik_Monitor", "e2e"))
from tray_e2e import Screen  # noqa: E402
from xdisplay import wait_for  # noqa: E402


def main():
    pid = int(sys.argv[1])
    screen = Screen(os.environ["DISPLAY"])
    icon = wait_for("the monitor's icon in the tray", 60, lambda: (screen.docked(-1, pid) or [None])[0])
    left, top, width, height = screen.box(icon)
    screen.click(left + width // 2, top + height // 2)
    wait_for("the panel", 30, lambda: screen.top_windows_of(pid))
    print("the panel is open", flush=True)


if __name__ == "__main__":
    main()
