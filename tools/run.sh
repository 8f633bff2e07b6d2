#!/usr/bin/env bash
# Starts the main program from a build tree: the app when it is built, else the engine.
set -euo pipefail
build_dir=${1:-build/default}
if [ -x "$build_dir/bin/disk-sorvik" ]; then
    exec "$build_dir/bin/disk-sorvik"
fi
engine="$build_dir/libexec/disk-sorvik/sorvik"
if [ -x "$engine" ]; then
    "$engine" --help
    if "$engine" --help 2>/dev/null | grep -q '^ *scan'; then
        exec "$engine" scan --path "$HOME"
    fi
    exit 0
fi
echo "run: nothing to run yet in $build_dir" >&2
exit 1
