#!/usr/bin/env bash
# Ten million files: `sorvik` beside gdu, du and jdupes on one generated tree (warm cache). Prints one
# table: scan time and peak memory, index size, the query times through `serve` (after a first request
# opened the index, as the app asks) and one-shot, and duplicates time and memory. Not part of ctest:
# run it by hand on a quiet machine.
#   bench/scale/run.sh [path to sorvik] [file count] [existing tree to reuse, read only]
# Builds its tree in a temporary folder ($TMPDIR or /tmp) and removes it afterwards; skips when that
# file system lacks the room or the inodes. SKIP_DUPLICATES=1 leaves out the duplicates rows;
# SCAN_ONLY=1 stops after the scan rows; RUNS sets the timed scans of each program (3), which are
# shown as fastest and median. Pin it to the cores to compare on, e.g. `taskset -c 0,1 bench/scale/run.sh`.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
sorvik=${1:-$here/../../build/default/libexec/disk-sorvik/sorvik}
count=${2:-10000000}
reuse=${3:-}
[ -x "$sorvik" ] || { echo "no sorvik at $sorvik (build first)" >&2; exit 1; }
sorvik=$(readlink -f "$sorvik")
"$here/../../tools/install-deps.sh" python3 gdu jdupes hyperfine time

work=$(mktemp -d "${TMPDIR:-/tmp}/sorvik-scale.XXXXXX")
cleanup() { rm -rf "$work"; }
trap cleanup EXIT INT TERM
data=$work/data
mkdir -p "$data"

if [ -n "$reuse" ]; then
    tree=$(readlink -f "$reuse")
else
    # The generated tree takes about 2.2 KB and 1.03 inodes a file (a quarter of the files hold a block).
    need_kb=$((count * 22 / 10 + 4 * 1024 * 1024))
    need_inodes=$((count + count / 40 + 1000))
    free_kb=$(df -Pk "$work" | awk 'NR==2 {print $4}')
    free_inodes=$(df -Pi "$work" | awk 'NR==2 {print $4}')
    if [ "$free_kb" -lt "$need_kb" ] || { [ "$free_inodes" != "-" ] && [ "$free_inodes" -lt "$need_inodes" ]; }; then
        echo "skipped: $count files need about $((need_kb / 1024 / 1024)) GB and $need_inodes inodes in $work;" \
             "there are $((free_kb / 1024 / 1024)) GB and $free_inodes inodes free" >&2
        exit 0
    fi
    tree=$work/tree
    mkdir -p "$tree"
    echo "building $count files in $tree ..."
    python3 "$here/../scan/make_tree.py" "$tree" "$count" --per-folder 40 --tops 0 --sets 100000
fi
export SORVIK_DATA_DIR=$data

echo "warming the cache ..."
du -s -x "$tree" > /dev/null
entries=$(( $("$sorvik" scan --path "$tree" --json | python3 -c 'import json,sys; r=json.load(sys.stdin); print(r["metrics"]["files_seen"])') ))
folders=$(find "$tree" -type d | wc -l)
entries=$((entries + folders))
echo "entries (files and folders): $entries; load average: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"

# Median wall time of a command in seconds (hyperfine), and its peak memory in KB (/usr/bin/time).
seconds() { hyperfine -N --warmup 1 --runs "$1" --export-json "$work/t.json" "$2" > /dev/null 2>&1 || \
                hyperfine --warmup 1 --runs "$1" --export-json "$work/t.json" "$2" > /dev/null
            python3 -c 'import json,sys; print("%.2f" % json.load(open(sys.argv[1]))["results"][0]["median"])' "$work/t.json"; }
peak_kb() { /usr/bin/time -f "%M" sh -c "$1 > /dev/null" 2>&1 | tail -1; }
per_entry() { echo $(( $1 * 1024 / entries )); }
row() { printf "%-34s %14s %14s\n" "$1" "$2" "$3"; }

# Fastest and median wall time of a scan (one warm-up run first), in seconds.
scan_seconds() { hyperfine -N --warmup 1 --runs "${RUNS:-3}" --export-json "$work/s.json" "$1" > /dev/null
                 python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print("%.2f / %.2f" % (r["min"], r["median"]))' "$work/s.json"; }
ratio() { python3 -c 'import sys; print("%.2f" % (float(sys.argv[1]) / float(sys.argv[2])))' "${1%% *}" "${2%% *}"; }

scan_s=$(scan_seconds "$sorvik scan --path $tree --json")
scan_kb=$(peak_kb "$sorvik scan --path $tree --json")
gdu_s=$(scan_seconds "gdu -n -x $tree")
gdu_kb=$(peak_kb "gdu -n -x $tree")
du_s="" du_kb=""
if [ "${SCAN_ONLY:-0}" != 1 ]; then
    du_s=$(seconds 3 "du -s -x $tree")
    du_kb=$(peak_kb "du -s -x $tree")
    index_bytes=$(stat -c %s "$data"/scans/*.idx)

    # Queries through serve (median ms, fastest ms) and one-shot (median ms).
    serve_out=$(python3 "$here/serve_times.py" "$sorvik" "$tree" 15)
    serve_ms() { echo "$serve_out" | awk -v q="$1" '$1 == q {print $2}'; }
    oneshot_ms() { hyperfine -N --warmup 2 --runs 10 --export-json "$work/q.json" "$1" > /dev/null
                   python3 -c 'import json,sys; print("%.1f" % (1000 * json.load(open(sys.argv[1]))["results"][0]["median"]))' "$work/q.json"; }
    search_1=$(oneshot_ms "$sorvik search file-00123 --no-save --path $tree --json")
    large_1=$(oneshot_ms "$sorvik large --path $tree --json")
    ls_1=$(oneshot_ms "$sorvik ls $tree --limit 200 --path $tree --json")
    report_1=$(oneshot_ms "$sorvik report --path $tree --json")
fi

echo
row "" "sorvik" "peer"
row "scan, s fastest / median (gdu; du -s)" "$scan_s" "$gdu_s${du_s:+; $du_s}"
row "scan, fastest against gdu's" "$(ratio "$scan_s" "$gdu_s")" ""
row "scan peak memory, MB (gdu; du)" "$((scan_kb / 1024))" "$((gdu_kb / 1024))${du_kb:+; $((du_kb / 1024))}"
row "scan peak memory, bytes/entry" "$(per_entry "$scan_kb")" "$(per_entry "$gdu_kb")"
if [ "${SCAN_ONLY:-0}" != 1 ]; then
    row "index on disk, MB" "$((index_bytes / 1024 / 1024))" ""
    row "index on disk, bytes/entry" "$((index_bytes / entries))" ""
    row "search via serve / one-shot, ms" "$(serve_ms search) / $search_1" ""
    row "large via serve / one-shot, ms" "$(serve_ms large) / $large_1" ""
    row "ls via serve / one-shot, ms" "$(serve_ms ls) / $ls_1" ""
    row "report via serve / one-shot, ms" "$(serve_ms report) / $report_1" ""
fi
if [ "${SKIP_DUPLICATES:-0}" != 1 ] && [ "${SCAN_ONLY:-0}" != 1 ]; then
    dup=$( { /usr/bin/time -f "%e %M" "$sorvik" duplicates --limit 0 --path "$tree" --json > /dev/null; } 2>&1 | tail -1)
    jd=$( { /usr/bin/time -f "%e %M" jdupes -r -q "$tree" > /dev/null; } 2>&1 | tail -1)
    row "duplicates, s (jdupes)" "${dup% *}" "${jd% *}"
    row "duplicates peak memory, MB" "$(( ${dup#* } / 1024 ))" "$(( ${jd#* } / 1024 ))"
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
