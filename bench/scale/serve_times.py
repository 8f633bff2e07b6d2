#!/usr/bin/env python3
"""Times requests the way the app makes them: one `sorvik serve` process, a first request that opens the
saved scan, then each query several times. Prints one line per query: the median and the fastest time
from writing the request to reading its final line, in milliseconds.
   serve_times.py SORVIK ROOT [RUNS]"""
import json
import statistics
import subprocess
import sys
import time


def main():
    sorvik, root = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    serve = subprocess.Popen([sorvik, "serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    next_id = [0]

    def ask(args):
        next_id[0] += 1
        started = time.perf_counter()
        serve.stdin.write(json.dumps({"id": next_id[0], "args": args}) + "\n")
        serve.stdin.flush()
        while True:
            line = json.loads(serve.stdout.readline())
            if line.get("event") != "progress" and line.get("id") == next_id[0]:
                break
        if line.get("status") not in ("ok", "complete", "partial"):
            sys.exit("%s: %s" % (args[0], json.dumps(line)[:300]))
        return (time.perf_counter() - started) * 1000

    scope = ["--path", root]
    ask(["report"] + scope)  # opens the index
    queries = {
        "search": ["search", "file-00123", "--no-save"] + scope,
        "large": ["large"] + scope,
        "ls": ["ls", root, "--limit", "200"] + scope,
        "report": ["report"] + scope,
    }
    for name, args in queries.items():
        times = [ask(args) for _ in range(runs)]
        print("%s %.1f %.1f" % (name, statistics.median(times), min(times)))
    serve.stdin.close()
    serve.wait()


if __name__ == "__main__":
    main()
