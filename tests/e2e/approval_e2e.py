#!/usr/bin/python3
"""Approving a deletion end to end: the real app on an X server of its own, with its window and a home of
its own, and the real engine run the way a terminal runs it, asking to clean two caches of that home. The
test reads and presses the approval panel the way assistive technologies do: it leaves exactly one row
ticked and presses Delete. Only that cache is gone, the panel shows how it went, and the engine exits 0 and
says how many items were asked for, deleted and kept. A path the user excluded from cleaning and one that is
gone already are listed as staying (the excluded one with its real size, the gone one without a size);
asked for those alone, the panel counts nothing to delete, offers nothing to untick, and deletes nothing."""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../support"))
from xdisplay import application, own_accessibility_bus, start_xvfb, wait_for, walk  # noqa: E402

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


def write(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(os.urandom(size))


def fnv1a(text):
    value = 0xCBF29CE484222325
    for byte in text.encode():
        value = ((value ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return value


def home_environment(root):
    """Everything the app and the engine keep, inside root; nothing of the desktop the test runs in."""
    folders = {name: os.path.join(root, name) for name in ("config", "state", "data", "engine", "container", "run")}
    for folder in folders.values():
        os.makedirs(folder, mode=0o700, exist_ok=True)
    env = dict(os.environ, HOME=root, XDG_CONFIG_HOME=folders["config"], XDG_STATE_HOME=folders["state"],
               XDG_DATA_HOME=folders["data"], XDG_RUNTIME_DIR=folders["run"], SORVIK_DATA_DIR=folders["engine"],
               SORVIK_GROUP_CONTAINER=folders["container"])
    for name in ("XDG_CACHE_HOME", "WAYLAND_DISPLAY", "DISPLAY", "XDG_CURRENT_DESKTOP", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    return env


def actions(node):
    """The node's actions by lower-case name."""
    try:
        action = node.queryAction()
    except NotImplementedError:
        return {}
    return {action.getName(i).lower(): (action, i) for i in range(action.nActions)}


def press(node):
    found = actions(node)
    for name in ("press", "toggle", "click"):
        if name in found:
            action, index = found[name]
            action.doAction(index)
            return
    raise SystemExit(f"{node.name!r} cannot be pressed: {sorted(found)}")


class Panel:
    """The approval panel of the running app as assistive technologies see it."""

    def __init__(self, pyatspi):
        self.pyatspi = pyatspi

    def nodes(self):
        app = application(self.pyatspi, "disk-sorvik")
        if app is None:
            return []
        app.clearCache()
        return list(walk(app))

    def find(self, test):
        return next((node for node in self.nodes() if test(node.name or "", node)), None)

    def line(self, start):
        return self.find(lambda name, node: name.startswith(start) and node.getRoleName() == "check box")

    def ticked(self, node):
        return node.getState().contains(self.pyatspi.STATE_CHECKED)

    def enabled_button(self, start):
        return self.find(lambda name, node: name.startswith(start) and node.getRoleName() == "push button"
                         and node.getState().contains(self.pyatspi.STATE_SENSITIVE))


def check_stays(panel, sentence, can_untick):
    """The headline, the hint and the two staying paths, as the panel shows them."""
    wait_for(f"the headline ending {sentence!r}", PATIENCE,
             lambda: panel.find(lambda name, node: name.endswith(sentence)))
    excluded = wait_for("the excluded thumbnails among what stays", PATIENCE, lambda: panel.find(
        lambda name, node: name.startswith("thumbnails · You excluded it from cleaning.")))
    print("stays:", excluded.name)
    if not re.search(r", [1-9][0-9.,]* (KB|MB)$", excluded.name):
        raise SystemExit(f"the excluded path does not show its real size: {excluded.name!r}")
    gone = wait_for("the gone path among what stays", PATIENCE, lambda: panel.find(
        lambda name, node: name.startswith("gone.txt · It is no longer there.")))
    print("stays:", gone.name)
    if re.search(r"(bytes|KB|MB)$", gone.name):
        raise SystemExit(f"a path that is gone shows a size: {gone.name!r}")
    hint = panel.find(lambda name, node: name == "You can untick anything that should stay."
                      and node.getState().contains(panel.pyatspi.STATE_SHOWING))
    if (hint is not None) != can_untick:
        raise SystemExit("the hint to untick shows" + ("" if hint else " not") + f" with {sentence!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--engine", required=True)
    args = parser.parse_args()

    root = tempfile.mkdtemp(prefix="approval-e2e-")
    os.chmod(root, 0o700)
    env = home_environment(root)
    pip = os.path.join(root, ".cache/pip")
    npm = os.path.join(root, ".npm/_cacache")
    write(os.path.join(pip, "wheels/numpy.whl"), 300_000)
    write(os.path.join(npm, "index-v5/ab/cd"), 200_000)
    write(os.path.join(root, "Documents/notes.txt"), 4_000)
    thumbnails = os.path.join(root, ".cache/thumbnails")
    write(os.path.join(thumbnails, "normal/preview.png"), 500_000)
    gone = os.path.join(root, "Documents/gone.txt")
    # The launch scan looks at the small Documents folder rather than the whole drive.
    preferences = os.path.join(root, "config/com.qetra.DiskSorvik")
    os.makedirs(preferences)
    with open(os.path.join(preferences, "com.qetra.DiskSorvik.json"), "w") as f:
        f.write('{"DiskSorvikScope":"%s/Documents"}' % root)

    # The engine deletes only what a saved scan showed.
    subprocess.run([args.engine, "scan", "--path", root], env=env, check=True, stdout=subprocess.DEVNULL,
                   timeout=PATIENCE)
    # The user unticked the thumbnails in a review once: excluded from cleaning.
    subprocess.run([args.engine, "exclude", "--", thumbnails], env=env, check=True, stdout=subprocess.DEVNULL,
                   timeout=PATIENCE)

    fbdir = os.path.join(root, "fb")
    os.makedirs(fbdir)
    server, display = start_xvfb(fbdir)
    own_accessibility_bus(env["XDG_RUNTIME_DIR"])
    os.environ["DISPLAY"] = display
    app_env = dict(env, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1")
    app = subprocess.Popen([args.app], env=app_env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    log = LogReader(app.stderr)
    engine = None
    try:
        import pyatspi

        wait_for("the app to answer approvals", PATIENCE, lambda: log.has("Approval requests are answered."))
        # As typed into a terminal: no --yes, so the engine asks the app.
        engine = subprocess.Popen([args.engine, "clean", pip, npm, thumbnails, gone], env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        panel = Panel(pyatspi)
        header = wait_for("the approval panel", PATIENCE, lambda: panel.line("Select all in Safe to delete"))
        rows = wait_for("both caches in the panel", PATIENCE,
                        lambda: (lambda a, b: (a, b) if a and b else None)(panel.line("pip, "), panel.line("_cacache, ")))
        print("panel rows:", rows[0].name, "|", rows[1].name)
        if not (panel.ticked(rows[0]) and panel.ticked(rows[1])):
            raise SystemExit("the engine's safe caches should start ticked")
        check_stays(panel, " wants to delete 2 items", can_untick=True)

        # Untick the section, then tick the pip cache alone.
        press(header)
        wait_for("both rows unticked", PATIENCE,
                 lambda: not panel.ticked(panel.line("pip, ")) and not panel.ticked(panel.line("_cacache, ")))
        press(panel.line("pip, "))
        wait_for("the pip row ticked", PATIENCE, lambda: panel.ticked(panel.line("pip, ")))
        delete = wait_for("an armed Delete 1 Item button", PATIENCE, lambda: panel.enabled_button("Delete 1 Item"))
        print("pressing:", delete.name)
        press(delete)

        outcome = wait_for("the outcome on the panel", PATIENCE,
                           lambda: panel.find(lambda name, node: name.startswith("Freed ")))
        print("outcome:", outcome.name)
        out, err = engine.communicate(timeout=PATIENCE)
        if engine.returncode != 0:
            raise SystemExit(f"the engine exited {engine.returncode}: {err.decode()}")
        if "4 items asked for, 1 deleted, 1 kept by your choice." not in out.decode():
            raise SystemExit(f"the terminal does not count what the user kept: {out.decode()!r}")
        if os.path.exists(pip):
            raise SystemExit("the ticked pip cache is still there")
        for kept in (npm, os.path.join(npm, "index-v5/ab/cd"), os.path.join(root, "Documents/notes.txt")):
            if not os.path.exists(kept):
                raise SystemExit(f"{kept} was deleted although it was not ticked")
        wait_for("the panel to close after its outcome", PATIENCE,
                 lambda: panel.find(lambda name, node: name.startswith("Freed ")) is None)

        # Asked for only what stays: nothing to tick, so nothing to untick either.
        engine = subprocess.Popen([args.engine, "clean", thumbnails, gone], env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
        wait_for("the second approval panel", PATIENCE, lambda: panel.find(
            lambda name, node: name.startswith("You excluded") or "You excluded it from cleaning." in name))
        check_stays(panel, " wants to delete 0 items", can_untick=False)
        decline = wait_for("an armed Don't Delete button", PATIENCE, lambda: panel.enabled_button("Don't Delete"))
        if panel.enabled_button("Delete"):
            raise SystemExit("Delete is offered with nothing to delete")
        press(decline)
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
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
