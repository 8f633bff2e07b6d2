"""An X server of a test's own, pictures of its screen, a walk over what assistive technologies see, and the
end of what ran on it, for the end-to-end tests of our windowed programs. Xvfb mirrors its screen into a file (XWD) that is read here without any X client library."""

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
    log, then the app, the X server and the test's folder go."""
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
    stop(server)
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


def application(pyatspi, name):
    """The running program called name on the accessibility bus, or None."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


APP_FOLDERS = ("config", "state", "data", "cache", "engine", "container", "runtime")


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


def start_app(app, folders, log_path, size="1280x900", home=None, arguments=()):
    """Starts the program app with arguments on an X server of its own (its screen mirrored into
    folders["fb"]), in its own folders (see app_environment; home defaults to folders["home"]) and with its
    own accessibility bus, its messages going to log_path. Returns (X server, display, environment, program,
    log)."""
    server, display = start_xvfb(folders["fb"], size)
    env = app_environment(folders, home or folders["home"], display)
    own_accessibility_bus(env["XDG_RUNTIME_DIR"])
    os.environ["DISPLAY"] = display
    log = open(log_path, "w")
    process = subprocess.Popen([app, *arguments], env=env, stdout=subprocess.DEVNULL, stderr=log)
    return server, display, env, process, log


def app_environment(folders, home, display):
    """The environment of one of our programs on the test's own display, in folders of its own (a dict
    from the names in APP_FOLDERS to paths), with assistive technologies able to read its windows."""
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=folders["config"],
               XDG_STATE_HOME=folders["state"], XDG_DATA_HOME=folders["data"], XDG_CACHE_HOME=folders["cache"],
               XDG_RUNTIME_DIR=folders["runtime"], SORVIK_DATA_DIR=folders["engine"],
               SORVIK_GROUP_CONTAINER=folders["container"], QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               LANG="C.UTF-8", LC_ALL="C.UTF-8")  # the checks read figures as the C locale writes them
    for name in ("WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP"):
        env.pop(name, None)
    return env
