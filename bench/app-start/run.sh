#!/usr/bin/env bash
# Start-up of the app beside QDirStat, on a private Xvfb with its own session bus: the time from launch to
# the first painted frame of the main window, and the resident memory two seconds later, both programs
# opening the same folder, alternating for a number of rounds. Not part of ctest: run it by hand.
#   bench/app-start/run.sh [build dir] [rounds] [folder]
# QDirStat is the Debian package qdirstat; install it by hand for this bench (apt-get install qdirstat).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../../build/default}")
rounds=${2:-10}
folder=$(readlink -f "${3:-/usr/share/doc}")
app=$build/bin/disk-sorvik
probe=$build/bench/app-start/first-frame
[ -x "$app" ] && [ -x "$probe" ] || { echo "build first: no $app or $probe" >&2; exit 1; }
command -v qdirstat > /dev/null || { echo "QDirStat is missing: apt-get install qdirstat" >&2; exit 1; }
command -v Xvfb > /dev/null && command -v dbus-daemon > /dev/null || { echo "needs Xvfb and dbus" >&2; exit 1; }

work=$(mktemp -d /tmp/sorvik-app-start.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A display and a session bus of our own; both programs see the same ones.
# shellcheck source=../session.sh
. "$here/../session.sh"
start_session

# Homes of their own; ours opens the folder as its scan scope (and scans it at launch, as QDirStat does).
home=$work/home
mkdir -p "$home/config/com.qetra.DiskSorvik" "$home/runtime" "$home/engine" "$home/state" "$home/data"
chmod 700 "$home/runtime"
printf '{"DiskSorvikScope":"%s"}' "$folder" > "$home/config/com.qetra.DiskSorvik/com.qetra.DiskSorvik.json"
ours() {
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state XDG_DATA_HOME=$home/data \
        XDG_RUNTIME_DIR=$home/runtime SORVIK_DATA_DIR=$home/engine SORVIK_GROUP_CONTAINER=$home/state/group \
        "$probe" -- "$app" 2>> "$work/log"
}
peer() {
    HOME=$work/peer XDG_CONFIG_HOME=$work/peer/config "$probe" -- qdirstat "$folder" 2>> "$work/log"
}
mkdir -p "$work/peer/config"

echo "folder: $folder ($(find "$folder" | wc -l) entries), $rounds rounds, Xvfb $DISPLAY"
for round in $(seq "$rounds"); do
    echo "disk-sorvik $(ours)" >> "$work/results"
    echo "qdirstat $(peer)" >> "$work/results"
    printf '.'
done
echo

python3 - "$work/results" << 'PY'
import re, statistics, sys
rows = {}
for line in open(sys.argv[1]):
    name, rest = line.split(' ', 1)
    values = dict((k, float(v)) for k, v in re.findall(r'(\w+)=([\d.]+)', rest))
    rows.setdefault(name, []).append(values)
print(f"{'program':<12} {'first frame ms (median, min-max)':>34} {'window mapped ms':>17} {'RSS MB':>8} {'+children MB':>13}")
for name, runs in rows.items():
    frame = [r['frame_ms'] for r in runs]
    mapped = [r['map_ms'] for r in runs]
    rss = [r['rss_kb'] / 1024 for r in runs]
    total = [(r['rss_kb'] + r['children_rss_kb']) / 1024 for r in runs]
    print(f"{name:<12} {statistics.median(frame):>18.0f} ({min(frame):.0f}-{max(frame):.0f}) "
          f"{statistics.median(mapped):>17.0f} {statistics.median(rss):>8.1f} {statistics.median(total):>13.1f}")
PY
