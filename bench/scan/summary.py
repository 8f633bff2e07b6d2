#!/usr/bin/env python3
"""Prints wall and CPU time of each scanner from hyperfine's JSON export, and the scan's share of
du's and gdu's wall time against the goals (a quarter of du, half of gdu)."""
import json
import sys

results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
print("| tool | wall mean (ms) | user (ms) | system (ms) | CPU (ms) |")
print("|---|---:|---:|---:|---:|")
for name, r in results.items():
    print("| %s | %.0f | %.0f | %.0f | %.0f |" % (name.split(" /")[0], r["mean"] * 1000, r["user"] * 1000,
                                                r["system"] * 1000, (r["user"] + r["system"]) * 1000))
ours = results.get("sorvik scan")
for peer, goal in (("du -s", 0.25), ("gdu", 0.5)):
    match = [r for name, r in results.items() if name.startswith(peer)]
    if ours and match:
        ratio = ours["mean"] / match[0]["mean"]
        print("sorvik / %s wall: %.2f (goal at most %.2f) %s" % (peer, ratio, goal, "met" if ratio <= goal else "not met"))
