#!/usr/bin/env bash
# Times `sorvik duplicates` beside `jdupes -r` on the same generated tree with a warm cache, and checks
# that both find the same sets. Not part of ctest: run it by hand.
#   bench/duplicates/run.sh [path to sorvik] [file count]
# Installs jdupes (and python3) through tools/install-deps.sh when they are missing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
sorvik=${1:-$here/../../build/default/libexec/disk-sorvik/sorvik}
count=${2:-10000}
sorvik=$(readlink -f "$sorvik")
"$(dirname "$0")/../../tools/install-deps.sh" jdupes python3

work=$(mktemp -d /tmp/sorvik-dupes.XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
tree=$work/tree
mkdir -p "$tree"
export SORVIK_DATA_DIR=$work/data HOME=$work/home
mkdir -p "$HOME"

python3 "$here/make_tree.py" "$tree" "$count"
echo "tree: $(find "$tree" -type f | wc -l) files, $(du -s -B1 "$tree" | cut -f1) bytes allocated"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"

# Warm the cache, save the scan the engine searches, and compare what the two find.
cat "$tree"/*/*/* > /dev/null
"$sorvik" scan --path "$tree" --json > /dev/null
"$sorvik" duplicates --path "$tree" --min-size 1 --limit 0 --json > "$work/sorvik.json"
jdupes -r -q "$tree" > "$work/jdupes.txt" || true
python3 - "$work/sorvik.json" "$work/jdupes.txt" <<'PY'
import json, os, sys
ours = {frozenset(m["path"]["display"] for m in g["members"]) for g in json.load(open(sys.argv[1]))["results"]["groups"]}
theirs, cur = set(), []
for line in open(sys.argv[2]).read().splitlines() + [""]:
    if line:
        cur.append(line)
    elif cur:
        theirs.add(frozenset(cur)); cur = []
# Compared by inode: either tool may name a hard-linked file by any of its names.
def strip(sets):
    return {frozenset((os.stat(p).st_dev, os.stat(p).st_ino) for p in s) for s in sets}
print("sets: sorvik %d, jdupes %d, same sets: %s" % (len(ours), len(theirs), strip(ours) == strip(theirs)))
import os
if os.environ.get("SHOW_DIFF"):
    for s in list(strip(ours) - strip(theirs))[:3]: print("only sorvik", sorted(s))
    for s in list(strip(theirs) - strip(ours))[:3]: print("only jdupes", sorted(s))
PY

[ -n "${SHOW_DIFF:-}" ] && exit 0
best() { # best of three wall times, in seconds
    local t b=999999
    for _ in 1 2 3; do
        /usr/bin/time -f %e -o "$work/time" "$@" > /dev/null 2>&1 || true
        t=$(tail -1 "$work/time")
        b=$(python3 -c "print(min($b, $t))")
    done
    echo "$b"
}
echo "sorvik scan --path:        $(best "$sorvik" scan --path "$tree" --json) s"
echo "sorvik duplicates:         $(best "$sorvik" duplicates --path "$tree" --min-size 1 --limit 0 --json) s"
echo "jdupes -r -q:              $(best jdupes -r -q "$tree") s"
