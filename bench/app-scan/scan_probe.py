#!/usr/bin/python3
"""One timed scan on the X display in $DISPLAY; prints one JSON line (times in ms).

  scan_probe.py ours APP LINK   start the app, let it settle, then hand LINK to it the way the desktop does
                                (a second `APP LINK`), and time every step up to the window saying "Scanned"
                                and the first frame painted after that
  scan_probe.py peer LOG -- QDIRSTAT ARGS...
                                start QDirStat and wait for its log's "Reading finished after" line

The steps come from three clocks that agree: the app's and the engine's trace lines (SORVIK_TRACE=1, the
monotonic clock), the window's title and its painting as the X server reports them (Xlib's DAMAGE
extension: a frame is painted when the server sees the program draw into the window) and our own.
Peak memory is each process's VmHWM, the app's with its children (the engine) added. Run with
/usr/bin/python3 (python3-xlib)."""
import json
import os
import re
import select
import signal
import subprocess
import sys
import threading
import time

from Xlib import X, display
from Xlib.ext import damage

TRACE = re.compile(r"trace (\d+\.\d+) (.*)$")


def now_ms():
    return time.monotonic() * 1000.0


def peak_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def descendants(pid):
    found = []
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return found
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/children" % (pid, task)) as children:
                for child in children.read().split():
                    found.append(int(child))
                    found.extend(descendants(int(child)))
        except OSError:
            pass
    return found


def end(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Screen:
    """The root's map events, then one window's title and damage, each stamped when it arrives."""

    def __init__(self):
        self.display = display.Display()
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.pid_atom = self.display.intern_atom("_NET_WM_PID")
        self.name_atom = self.display.intern_atom("_NET_WM_NAME")
        self.display.damage_query_version()
        self.pid = None  # whose window is followed
        self.window = None
        self.titles = []   # (ms, title)
        self.damages = []  # ms
        self.display.sync()

    def window_pid(self, window):
        try:
            prop = window.get_full_property(self.pid_atom, X.AnyPropertyType)
        except Exception:
            return None
        return prop.value[0] if prop and len(prop.value) else None

    def title(self):
        prop = self.window.get_full_property(self.name_atom, X.AnyPropertyType)
        value = prop.value if prop else b""
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)

    def pump(self, timeout):
        """Handles what arrives within timeout seconds."""
        ready, _, _ = select.select([self.display.fileno()], [], [], timeout)
        stamp = now_ms()
        if not ready and not self.display.pending_events():
            return
        while self.display.pending_events():
            event = self.display.next_event()
            if event.type == X.MapNotify and self.window is None and self.window_pid(event.window) == self.pid:
                self.window = event.window
                self.window.change_attributes(event_mask=X.PropertyChangeMask)
                self.window.damage_create(damage.DamageReportRawRectangles)
                self.titles.append((stamp, self.title()))
            elif self.window is not None and event.type == X.PropertyNotify and event.atom == self.name_atom:
                self.titles.append((stamp, self.title()))
            elif self.window is not None and event.__class__.__name__ == "DamageNotify":
                self.damages.append(stamp)

    def wait_for(self, condition, seconds, what):
        deadline = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > deadline:
                raise SystemExit("scan_probe: no %s within %d s" % (what, seconds))
            self.pump(0.05)


class Lines(threading.Thread):
    """A program's stderr, each trace line kept with its own stamp."""

    def __init__(self, stream, log):
        super().__init__(daemon=True)
        self.stream, self.log, self.marks = stream, log, []
        self.start()

    def run(self):
        for raw in self.stream:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            self.log.write(line + "\n")
            found = TRACE.search(line)
            if found:
                self.marks.append((float(found.group(1)), found.group(2)))

    def first(self, pattern, after=0.0):
        for ms, what in self.marks:
            if ms >= after and re.fullmatch(pattern, what):
                return ms
        return None


def ours(app, link):
    screen = Screen()
    log = open(os.environ.get("PROBE_LOG", "/dev/null"), "a")
    process = subprocess.Popen([app], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    screen.pid = process.pid
    lines = Lines(process.stderr, log)
    try:
        screen.pump(0)
        screen.wait_for(lambda: screen.window is not None, 60, "window")
        # Settled: the engine answered the start's own requests and nothing was painted for a while.
        settle_until = now_ms() + 1500
        screen.wait_for(lambda: now_ms() > settle_until and lines.first(r"app answered \d+") is not None
                        and (not screen.damages or now_ms() - screen.damages[-1] > 300), 60, "quiet window")

        start = now_ms()
        marks_before = len(lines.marks)
        forwarder = subprocess.Popen([app, link], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        forwarded = None
        scanned = None
        while scanned is None or not any(d > scanned for d in screen.damages):
            if forwarded is None and forwarder.poll() is not None:
                forwarded = now_ms()
            if scanned is None:
                scanned = next((ms for ms, title in screen.titles if ms > start and "Scanned" in title), None)
            if now_ms() - start > 120000:
                raise SystemExit("scan_probe: the window never said Scanned")
            screen.pump(0.02)
        painted = next(d for d in screen.damages if d > scanned)
        # What the Overview loads after the report (folder listing, safe total) lands within a few seconds.
        settle_until = now_ms() + 2500
        screen.wait_for(lambda: now_ms() > settle_until, 10, "settling")
        forwarder.wait()
        forwarded = forwarded or now_ms()

        marks = lines.marks[marks_before:]
        def mark(pattern, after=start):
            return next((ms for ms, what in marks if ms >= after and re.fullmatch(pattern, what)), None)
        def request(command):
            sent = next(((ms, what.split()[2]) for ms, what in marks
                         if ms >= start and re.fullmatch(r"app sent \d+ " + command, what)), None)
            if not sent:
                return None, None
            return sent[0], mark(r"app answered %s" % sent[1], sent[0])
        link_at = mark(r"app link")
        lookup_sent, lookup_answered = request("report")
        scan_sent, scan_answered = request("scan")
        engine_started = mark(r"engine started \d+ scan")
        walked = mark(r"engine walked")
        summarized = mark(r"engine summarized")
        saved = mark(r"engine saved")
        engine_answered = mark(r"engine answered \d+ scan")
        last_paint = max(screen.damages)
        children = descendants(process.pid)
        result = {
            "forwarder_exit": forwarded - start,
            "link": link_at and link_at - start,
            "lookup_sent": lookup_sent and lookup_sent - start,
            "lookup_answered": lookup_answered and lookup_answered - start,
            "scan_sent": scan_sent and scan_sent - start,
            "engine_started": engine_started and engine_started - start,
            "walked": walked and walked - start,
            "summarized": summarized and summarized - start,
            "saved": saved and saved - start,
            "engine_answered": engine_answered and engine_answered - start,
            "scan_answered": scan_answered and scan_answered - start,
            "scanned": scanned - start,
            "painted": painted - start,
            "last_paint": last_paint - start,
            "peak_kb": peak_kb(process.pid),
            "children_peak_kb": sum(peak_kb(child) for child in children),
        }
        print(json.dumps(result))
    finally:
        end(process)


def peer(log_file, command):
    offset = os.path.getsize(log_file) if os.path.exists(log_file) else 0
    start = now_ms()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        found = None
        while found is None:
            if now_ms() - start > 300000:
                raise SystemExit("scan_probe: QDirStat never finished reading")
            time.sleep(0.02)
            if not os.path.exists(log_file):
                continue
            with open(log_file, "rb") as log:
                if os.path.getsize(log_file) < offset:
                    offset = 0  # the log was rotated at the program's start
                log.seek(offset)
                text = log.read().decode("utf-8", "replace")
            found = re.search(r"Reading finished after ([\d.:]+) ?(\w*)", text)
        finished = now_ms()
        value, unit = found.group(1), found.group(2)
        if ":" in value:
            minutes, seconds = value.split(":", 1)
            reading = (int(minutes) * 60 + float(seconds)) * 1000
        else:
            reading = float(value) * (1 if unit.startswith("ms") or unit.startswith("millisec") else 1000)
        time.sleep(2.5)
        print(json.dumps({"reading": reading, "seen": finished - start, "log": found.group(0),
                          "peak_kb": peak_kb(process.pid),
                          "children_peak_kb": sum(peak_kb(c) for c in descendants(process.pid))}))
    finally:
        end(process)


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if len(sys.argv) == 4 and sys.argv[1] == "ours":
        return ours(sys.argv[2], sys.argv[3])
    if len(sys.argv) >= 5 and sys.argv[1] == "peer" and sys.argv[3] == "--":
        return peer(sys.argv[2], sys.argv[4:])
    raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
