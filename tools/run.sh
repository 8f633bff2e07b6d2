#!/usr/bin/env bash
# Starts the app from a build tree (`make run` builds it first).
set -euo pipefail
build_dir=${1:-build/default}
app="$build_dir/bin/disk-sorvik"
if [ ! -x "$app" ]; then
    echo "run: no app in $build_dir (build it first)" >&2
    exit 1
fi
exec "$app"
