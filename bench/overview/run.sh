#!/usr/bin/env bash
# Paint time of the app's window on the Overview while the engine scans the scan bench's tree (1,000,000
# files by default), on a private Xvfb when there is one, else offscreen. Not part of ctest: run by hand.
#   bench/overview/run.sh [build dir] [file count]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../../build/default}")
count=${2:-1000000}
bench=$build/bench/overview/bench_overview_paint
[ -x "$bench" ] || { echo "build first: no $bench" >&2; exit 1; }

free_kb=$(df -Pk /tmp | awk 'NR==2 {print $4}')
if [ "$free_kb" -lt $((4 * 1024 * 1024)) ]; then
    echo "less than 4 GB free in /tmp; not building the tree" >&2
    exit 1
fi
work=$(mktemp -d /tmp/sorvik-overview-paint.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

echo "building $count files ..."
python3 "$here/../scan/make_tree.py" "$work/tree" "$count"
mkdir -p "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export SORVIK_DATA_DIR=$work/data XDG_RUNTIME_DIR=$work/runtime

if command -v Xvfb > /dev/null; then
    display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset > /dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=$display QT_QPA_PLATFORM=xcb
    for _ in $(seq 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.05; done
else
    export QT_QPA_PLATFORM=offscreen
fi
echo "platform: $QT_QPA_PLATFORM, load average: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"
"$bench" "$work/tree" 2> "$work/log" || { cat "$work/log" >&2; exit 1; }
