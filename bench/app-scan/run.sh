#!/usr/bin/env bash
# A scan asked for by a link, in the app, beside QDirStat reading the same tree: a generated tree of
# 1,000,000 files (warm cache), both programs on a private Xvfb with its own session bus, alternating for a
# number of rounds, each round with fresh settings and no saved scan.
# Ours: the app runs and has settled on an empty folder, then `disk-sorvik disksorvik://scan?path=TREE`
# hands the link over as the desktop does; timed up to the window saying "Scanned" and the first frame
# painted after that, with each step between from the app's and the engine's trace marks (SORVIK_TRACE=1).
# QDirStat: its own log line "Reading finished after". Peak memory: VmHWM, ours with its engine.
# Not part of ctest: run it by hand on a quiet machine.
#   bench/app-scan/run.sh [build dir] [rounds] [file count] [tree]
# A tree given (made by bench/scan/make_tree.py) is used as it is, instead of building one.
# QDirStat is the Debian package qdirstat: this bench installs it through tools/install-deps.sh when it is
# missing (apt-get install qdirstat).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../../build/default}")
rounds=${2:-5}
count=${3:-1000000}
given_tree=${4:-}
app=$build/bin/disk-sorvik
[ -x "$app" ] && [ -x "$build/libexec/disk-sorvik/sorvik" ] || { echo "build first: no $app or its engine" >&2; exit 1; }
command -v Xvfb > /dev/null && command -v dbus-daemon > /dev/null || { echo "needs Xvfb and dbus" >&2; exit 1; }
"$here/../../tools/install-deps.sh" qdirstat
qdirstat_log=/tmp/qdirstat-$(id -un)/qdirstat.log

# Bounded: the tree needs about 1.3 GB for a million files; refuse below 4 GB free.
free_kb=$(df -Pk /tmp | awk 'NR==2 {print $4}')
if [ -z "$given_tree" ] && [ "$free_kb" -lt $((4 * 1024 * 1024)) ]; then
    echo "less than 4 GB free in /tmp; not building the tree" >&2
    exit 1
fi

# shellcheck source=../session.sh
. "$here/../session.sh"
start_work sorvik-app-scan
start_session
mkdir -p "$work/empty"
if [ -n "$given_tree" ]; then
    tree=$(readlink -f "$given_tree")
else
    tree=$work/tree
    mkdir -p "$tree"
    echo "building $count files ..."
    python3 "$here/../scan/make_tree.py" "$tree" "$count"
fi
du -s -x "$tree" > /dev/null # warms the cache for both
link="disksorvik://scan?path=$tree"

# A fresh home for each of our rounds: no saved scan, no scan at launch, the empty folder as the scope,
# and no background monitor (one started by the app would outlive the round).
home=$work/home
fresh_home() {
    rm -rf "$home"
    mkdir -p "$home/config/com.qetra.DiskSorvik" "$home/runtime" "$home/engine" "$home/state" "$home/data"
    chmod 700 "$home/runtime"
    printf '{"DiskSorvikScope":"%s","DiskSorvikScanOnLaunch":false,"DiskSorvikMonitorOff":true}' "$work/empty" \
        > "$home/config/com.qetra.DiskSorvik/com.qetra.DiskSorvik.json"
}
ours() {
    fresh_home
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state XDG_DATA_HOME=$home/data \
        XDG_RUNTIME_DIR=$home/runtime SORVIK_DATA_DIR=$home/engine SORVIK_GROUP_CONTAINER=$home/state/group \
        SORVIK_TRACE=1 SORVIK_LOG_PRIVATE=1 PROBE_LOG=$work/log \
        /usr/bin/python3 "$here/scan_probe.py" ours "$app" "$link"
}
peer() {
    rm -rf "$work/peer"
    mkdir -p "$work/peer/config"
    HOME=$work/peer XDG_CONFIG_HOME=$work/peer/config \
        /usr/bin/python3 "$here/scan_probe.py" peer "$qdirstat_log" -- qdirstat "$tree"
}

echo "tree: $tree ($(find "$tree" | wc -l) entries), $rounds rounds, Xvfb $DISPLAY, $(nproc) cores"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
    echo "ours $(ours)" >> "$work/results"
    echo "qdirstat $(peer)" >> "$work/results"
    printf '.'
done
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$here/summary.py" "$work/results"
