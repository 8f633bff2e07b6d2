#!/usr/bin/env bash
# Times `sorvik scan` beside du, ncdu and gdu on a generated tree of 1,000,000 files (warm cache), and
# `sorvik ls` / `sorvik report` on the saved index. Not part of ctest: run it by hand on a quiet machine.
#   bench/scan/run.sh [path to sorvik] [file count]
# Installs its peers (ncdu, gdu, hyperfine) through tools/install-deps.sh when they are missing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
sorvik=${1:-$here/../../build/default/libexec/disk-sorvik/sorvik}
count=${2:-1000000}
[ -x "$sorvik" ] || { echo "no sorvik at $sorvik (build first)" >&2; exit 1; }
sorvik=$(readlink -f "$sorvik")
"$here/../../tools/install-deps.sh" python3 ncdu gdu hyperfine

# Bounded: the tree needs about 1.3 GB for a million files; refuse below 4 GB free.
free_kb=$(df -Pk /tmp | awk 'NR==2 {print $4}')
if [ "$free_kb" -lt $((4 * 1024 * 1024)) ]; then
    echo "less than 4 GB free in /tmp; not building the tree" >&2
    exit 1
fi

work=$(mktemp -d /tmp/sorvik-bench.XXXXXX)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT INT TERM
tree=$work/tree
data=$work/data
mkdir -p "$tree" "$data"

echo "building $count files in $tree ..."
python3 "$here/make_tree.py" "$tree" "$count"
entries=$(find "$tree" | wc -l)
echo "entries (files and folders): $entries"

export SORVIK_DATA_DIR=$data
# Warm the cache and check that the totals agree before timing anything.
du_bytes=$(du -s -B1 -x "$tree" | cut -f1)
"$sorvik" scan --path "$tree" --json > "$work/scan.json"
scan_bytes=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["metrics"]["allocated_bytes"])' "$work/scan.json")
echo "allocated bytes: du $du_bytes, sorvik $scan_bytes"

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"
tools=()
command -v ncdu >/dev/null && tools+=("ncdu -x -o /dev/null $tree")
command -v gdu >/dev/null && tools+=("gdu -n -x $tree")
if command -v hyperfine >/dev/null; then
    hyperfine --warmup 2 --runs 10 --export-markdown "$work/scan.md" --export-json "$work/scan-times.json" \
        -n "sorvik scan" "$sorvik scan --path $tree --json" \
        -n "du -s" "du -s -x $tree" \
        "${tools[@]}"
    cat "$work/scan.md"
    python3 "$here/summary.py" "$work/scan-times.json"
    hyperfine --warmup 3 --runs 30 -N --export-markdown "$work/query.md" \
        -n "sorvik ls" "$sorvik ls $tree --path $tree --limit 200 --json" \
        -n "sorvik report" "$sorvik report --path $tree --json"
    cat "$work/query.md"
else
    for cmd in "$sorvik scan --path $tree --json" "du -s -x $tree" "${tools[@]}" \
               "$sorvik ls $tree --path $tree --limit 200 --json" "$sorvik report --path $tree --json"; do
        /usr/bin/time -f "%e s  $cmd" $cmd > /dev/null
    done
fi

peak_kb=$(/usr/bin/time -f "%M" "$sorvik" scan --path "$tree" --json 2>&1 >/dev/null | tail -1)
echo "sorvik scan peak memory: ${peak_kb} KB = $((peak_kb * 1024 / entries)) bytes per entry"
echo "index file: $(stat -c %s "$data"/scans/*.idx) bytes"
