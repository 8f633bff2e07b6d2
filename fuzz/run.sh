#!/usr/bin/env bash
# Builds the fuzzers (the fuzz preset, in build/fuzz) and runs each for SECONDS on its corpus, JOBS at a
# time; with SECONDS 0 it only builds them.
#   fuzz/run.sh SECONDS [JOBS]
# The seeds in fuzz/corpus/<fuzzer>/ are read, never written: what a run finds goes to
# build/fuzz/corpus/<fuzzer>/. A crash, a sanitizer report, a leak or a time-out fails the run; its input
# is kept as build/fuzz/findings/<fuzzer>-crash-*, and its report in build/fuzz/logs/<fuzzer>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [JOBS]}
jobs=${2:-2}
build=build/fuzz

# The fuzz preset of the project (CMakePresets.json). A tree configured before the harnesses joined the
# project was made from fuzz/ alone: it is configured afresh.
if [ -f "$build/CMakeCache.txt" ] && grep -q '^CMAKE_HOME_DIRECTORY:INTERNAL=.*/fuzz$' "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles" "$build/build.ninja"
fi
[ -f "$build/build.ninja" ] || cmake --preset fuzz
cmake --build "$build" -j "$jobs"
[ "$seconds" = 0 ] && exit 0

mkdir -p "$build/findings" "$build/logs"
run_one() {
    local name=$1 seconds=$2 build=$3
    mkdir -p "$build/corpus/$name"
    # Each input may take at most 10 s and 2 GiB; a file decoder that needs more is a finding too.
    if "$build/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$name-" "$build/corpus/$name" "fuzz/corpus/$name" \
        >"$build/logs/$name.log" 2>&1; then
        echo "fuzz: $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$name.log" |
            grep -o '[0-9]*$') runs, no finding"
    else
        echo "fuzz: $name FAILED; the report:" >&2
        tail -n 60 "$build/logs/$name.log" >&2
        return 1
    fi
}
export -f run_one
tr ';' '\n' <"$build/fuzzers.txt" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build"
