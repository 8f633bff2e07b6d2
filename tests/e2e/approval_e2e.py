#!/usr/bin/python3
"""Approving a deletion end to end: the real app on an X server of its own, with its window and a home of
its own, and the real engine run the way a terminal runs it, asking to clean two caches of that home. The
test reads and presses the approval panel the way assistive technologies do: it leaves exactly one row
ticked and presses Delete. Only that cache is gone, the panel shows how it went, and the engine exits 0 and
says how many items were asked for, deleted and kept. A path the user excluded from cleaning and one that is
gone since the scan are listed as staying (the excluded one with its real size, the gone one without a
size); asked for those alone, the panel counts nothing to delete, offers nothing to untick, and deletes
nothing; a screen reader meets that panel as a dialog named by its title with every control named, and the
keyboard declines it with Escape once a click has handed the panel the keyboard. The engine is typed in a folder
that no saved scan holds, as a terminal often is."""

import argparse
import os
import re
import signal
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../support"))
from accessible import AccessibleApp  # noqa: E402
from fixture_home import FixtureHome  # noqa: E402
from xdisplay import own_accessibility_bus, start_xvfb, wait_for  # noqa: E402

PATIENCE = 60.0  # seconds for anything the app or the engine does here


class LogReader:
    """Collects a program's standard error lines on a thread of their own."""

    def __init__(self, stream):
        self.lines = []
        self._lock = threading.Lock()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for raw in stream:
            with self._lock:
                self.lines.append(raw.decode(errors="replace").rstrip("\n"))

    def has(self, text):
        with self._lock:
            return any(text in line for line in self.lines)

    def text(self):
        with self._lock:
            return "\n".join(self.lines)


def fnv1a(text):
    value = 0xCBF29CE484222325
    for byte in text.encode():
        value = ((value ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return value


def tick_box(panel, start):
    return panel.find_where(lambda name, node: name.startswith(start) and node.getRoleName() == "check box")


def enabled_button(panel, start):
    return panel.find_where(lambda name, node: name.startswith(start) and node.getRoleName() == "push button"
                            and node.getState().contains(panel.pyatspi.STATE_SENSITIVE))


def outcome(panel):
    return panel.find_where(lambda name, node: name.startswith("Freed "))


def check_stays(panel, sentence, can_untick):
    """The headline, the hint and the two staying paths, as the panel shows them."""
    wait_for(f"the headline ending {sentence!r}", PATIENCE,
             lambda: panel.find_where(lambda name, node: name.endswith(sentence) and node.getRoleName() == "label"))
    excluded = wait_for("the excluded thumbnails among what stays", PATIENCE, lambda: panel.find_where(
        lambda name, node: name.startswith("thumbnails · You excluded it from cleaning.")))
    print("stays:", excluded.name)
    if not re.search(r", [1-9][0-9.,]* (KB|MB)$", excluded.name):
        raise SystemExit(f"the excluded path does not show its real size: {excluded.name!r}")
    gone = wait_for("the gone path among what stays", PATIENCE, lambda: panel.find_where(
        lambda name, node: name.startswith("gone.txt · It is no longer there.")))
    print("stays:", gone.name)
    if re.search(r"(bytes|KB|MB|GB)$", gone.name):
        raise SystemExit(f"a path that is gone shows a size: {gone.name!r}")
    hint = panel.find_where(lambda name, node: name == "You can untick anything that should stay."
                            and node.getState().contains(panel.pyatspi.STATE_SHOWING))
    if (hint is not None) != can_untick:
        raise SystemExit("the hint to untick shows" + ("" if hint else " not") + f" with {sentence!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--engine", required=True)
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)  # run from another folder below

    # The caches sit where their programs keep them, so the engine knows them for safe caches.
    home = FixtureHome("approval-e2e-", home=None, usual_places=True)
    root = home.root
    pip = home.path(".cache/pip")
    npm = home.path(".npm/_cacache")
    home.write(os.path.join(pip, "wheels/numpy.whl"), data=os.urandom(300_000))
    home.write(os.path.join(npm, "index-v5/ab/cd"), data=os.urandom(200_000))
    home.write("Documents/notes.txt", data=os.urandom(4_000))
    thumbnails = home.path(".cache/thumbnails")
    home.write(os.path.join(thumbnails, "normal/preview.png"), data=os.urandom(500_000))
    gone = home.write("Documents/gone.txt", data=os.urandom(2_000))
    # The launch scan looks at the small Documents folder rather than the whole drive.
    home.prefer({"DiskSorvikScope": home.path("Documents")})
    env = home.environment()

    # The engine deletes only what a saved scan showed.
    subprocess.run([args.engine, "scan", "--path", root], env=env, check=True, stdout=subprocess.DEVNULL,
                   timeout=PATIENCE)
    # The user unticked the thumbnails in a review once: excluded from cleaning. A file the scan saw is
    # deleted by someone else before the request.
    subprocess.run([args.engine, "exclude", "--", thumbnails], env=env, check=True, stdout=subprocess.DEVNULL,
                   timeout=PATIENCE)
    os.remove(gone)

    server, display = start_xvfb(home["fb"])
    own_accessibility_bus(env["XDG_RUNTIME_DIR"])
    os.environ["DISPLAY"] = display
    app_env = home.environment(display)
    app = subprocess.Popen([args.app], env=app_env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    log = LogReader(app.stderr)
    engine = None
    try:
        import pyatspi

        wait_for("the app to answer approvals", PATIENCE, lambda: log.has("Approval requests are answered."))
        # As typed into a terminal: no --yes, so the engine asks the app.
        engine = subprocess.Popen([args.engine, "clean", pip, npm, thumbnails, gone], env=env, cwd="/",
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        panel = AccessibleApp(pyatspi, app, limit=PATIENCE)
        header = wait_for("the approval panel", PATIENCE, lambda: tick_box(panel, "Select all in Safe to delete"))
        rows = wait_for("both caches in the panel", PATIENCE,
                        lambda: (lambda a, b: (a, b) if a and b else None)(tick_box(panel, "pip, "),
                                                                           tick_box(panel, "_cacache, ")))
        print("panel rows:", rows[0].name, "|", rows[1].name)
        if not (panel.checked(rows[0]) and panel.checked(rows[1])):
            raise SystemExit("the engine's safe caches should start ticked")
        check_stays(panel, " wants to delete 2 items", can_untick=True)

        # Untick the section, then tick the pip cache alone.
        panel.act(header)
        wait_for("both rows unticked", PATIENCE, lambda: not panel.checked(tick_box(panel, "pip, "))
                 and not panel.checked(tick_box(panel, "_cacache, ")))
        panel.act(tick_box(panel, "pip, "))
        wait_for("the pip row ticked", PATIENCE, lambda: panel.checked(tick_box(panel, "pip, ")))
        delete = wait_for("an armed Delete 1 Item button", PATIENCE, lambda: enabled_button(panel, "Delete 1 Item"))
        print("pressing:", delete.name)
        panel.act(delete)

        freed = wait_for("the outcome on the panel", PATIENCE, lambda: outcome(panel))
        print("outcome:", freed.name)
        out, err = engine.communicate(timeout=PATIENCE)
        # What the user chose went; the excluded and the gone path stayed, so the run was partial.
        if engine.returncode != 1:
            raise SystemExit(f"the engine exited {engine.returncode}: {err.decode()}")
        print("terminal:", out.decode().strip())
        lines = out.decode().splitlines()
        if "deleted 1 of 4 items." not in out.decode() or not any(
                line.startswith("  kept by your choice ") and line.endswith(npm) for line in lines):
            raise SystemExit(f"the terminal does not name what the user kept: {out.decode()!r}")
        if os.path.exists(pip):
            raise SystemExit("the ticked pip cache is still there")
        for kept in (npm, os.path.join(npm, "index-v5/ab/cd"), os.path.join(root, "Documents/notes.txt")):
            if not os.path.exists(kept):
                raise SystemExit(f"{kept} was deleted although it was not ticked")
        wait_for("the panel to close after its outcome", PATIENCE,
                 lambda: outcome(panel) is None)

        # Asked for only what stays: nothing to tick, so nothing to untick either.
        engine = subprocess.Popen([args.engine, "clean", thumbnails, gone], env=env, cwd="/", stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
        check_stays(panel, " wants to delete 0 items", can_untick=False)
        wait_for("an armed Don't Delete button", PATIENCE, lambda: enabled_button(panel, "Don't Delete"))
        if enabled_button(panel, "Delete"):
            raise SystemExit("Delete is offered with nothing to delete")
        # A screen reader meets a dialog named by its request, with a name on everything it can act on.
        def dialog_of_request():
            return panel.find_where(lambda name, node: name.endswith(" wants to delete 0 items")
                                    and node.getRoleName() == "dialog")
        dialog = wait_for("the panel as a dialog named by its request", PATIENCE, dialog_of_request)
        unnamed = panel.unnamed(dialog)
        if unnamed:
            raise SystemExit(f"the panel has controls without a name: {unnamed}")
        # With the keyboard: a click into the panel hands it the keyboard, and Escape says "Don't Delete".
        panel.click(wait_for("the panel's headline", PATIENCE, lambda: panel.find_where(
            lambda name, node: name.endswith(" wants to delete 0 items") and node.getRoleName() == "label")))
        wait_for("the panel to take the keyboard", PATIENCE,
                 lambda: panel.active(dialog_of_request()))
        panel.key("Escape")
        engine.communicate(timeout=PATIENCE)
        if not os.path.exists(os.path.join(thumbnails, "normal/preview.png")):
            raise SystemExit("the excluded thumbnails were deleted")

        socket = os.path.join(env["XDG_RUNTIME_DIR"], "sorvik-%016x.sock" % fnv1a(env["SORVIK_DATA_DIR"]))
        if not os.path.exists(socket):
            raise SystemExit(f"no approval socket at {socket}")
        app.send_signal(signal.SIGTERM)
        if app.wait(PATIENCE) != 0:
            raise SystemExit(f"the app exited {app.returncode}")
        if os.path.exists(socket):
            raise SystemExit("the approval socket outlived the app")
        print("ok")
    except BaseException:
        print(log.text(), file=sys.stderr)
        raise
    finally:
        for process in (engine, app):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait(10)
        server.terminate()
        server.wait(10)
        home.remove()


if __name__ == "__main__":
    sys.exit(main())
