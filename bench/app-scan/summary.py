#!/usr/bin/env python3
"""The table of bench/app-scan/run.sh: each step of our scan as a span between two marks (median, and
min-max over the rounds), the totals, QDirStat's reading time, peak memory and the ratio.
    summary.py RESULTS"""
import json
import statistics
import sys

# (label, from mark, to mark); "start" is when the second launch handing the link over was started.
STEPS = [
    ("link handed over", "start", "link"),
    ("saved scan looked up", "link", "scan_sent"),
    ("request reaches engine", "scan_sent", "engine_started"),
    ("engine walks the tree", "engine_started", "walked"),
    ("engine sums up", "walked", "summarized"),
    ("engine writes saved scan", "summarized", "saved"),
    ("answer reaches app", "saved", "scan_answered"),
    ("report published (title)", "scan_answered", "scanned"),
    ("first frame after it", "scanned", "painted"),
]


def span(run, start, end):
    a = 0.0 if start == "start" else run.get(start)
    b = run.get(end)
    return None if a is None or b is None else b - a


def cell(values):
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    return "%.0f (%.0f-%.0f)" % (statistics.median(values), min(values), max(values))


def main():
    ours, peer = [], []
    for line in open(sys.argv[1]):
        name, _, text = line.partition(" ")
        text = text.strip()
        if not text.startswith("{"):
            print("a round failed: " + line.strip())
            continue
        (ours if name == "ours" else peer).append(json.loads(text))
    print("\nDisk Sorvik, link to window (ms from the start of the handing-over launch), %d rounds" % len(ours))
    print("%-28s %20s" % ("step", "median (min-max)"))
    for label, start, end in STEPS:
        print("%-28s %20s" % (label, cell([span(r, start, end) for r in ours])))
    print("%-28s %20s" % ("= window says Scanned", cell([r["scanned"] for r in ours])))
    print("%-28s %20s" % ("= its first frame", cell([r["painted"] for r in ours])))
    print("%-28s %20s" % ("(Overview filled, last frame)", cell([r["last_paint"] for r in ours])))
    print("%-28s %20s" % ("(handing-over launch ended)", cell([r["forwarder_exit"] for r in ours])))

    print("\n%-12s %26s %10s %16s" % ("program", "ms (median, min-max)", "peak MB", "+children MB"))
    rows = [("disk-sorvik", [r["painted"] for r in ours], ours),
            ("qdirstat", [r["reading"] for r in peer], peer)]
    for name, times, runs in rows:
        if not runs:
            continue
        peak = statistics.median(r["peak_kb"] / 1024 for r in runs)
        total = statistics.median((r["peak_kb"] + r["children_peak_kb"]) / 1024 for r in runs)
        print("%-12s %26s %10.1f %16.1f" % (name, cell(times), peak, total))
    if ours and peer:
        print("disk-sorvik's first frame after Scanned / QDirStat's \"Reading finished after\": %.3f"
              % (statistics.median(r["painted"] for r in ours) / statistics.median(r["reading"] for r in peer)))
        print("QDirStat's log line: %s" % peer[0]["log"])
    print("\nrounds (ms from the start of the handing-over launch; memory in KB):")
    for line in open(sys.argv[1]):
        print("  " + line.strip())


if __name__ == "__main__":
    main()
