#!/usr/bin/env bash
# Builds the fuzzers (build/fuzz) and runs each for SECONDS on its corpus, JOBS at a time; with SECONDS 0
# it only builds them.
#   fuzz/run.sh SECONDS [JOBS]
# The seeds in fuzz/corpus/<fuzzer>/ are read, never written: what a run finds goes to
# build/fuzz/corpus/<fuzzer>/. A crash, a sanitizer report, a leak or a time-out fails the run; its input
# is kept as build/fuzz/findings/<fuzzer>-crash-*, and its report in build/fuzz/logs/<fuzzer>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [JOBS]}
jobs=${2:-2}
build=build/fuzz

# ccache, when there is one, makes a second build of a clone cheap: paths inside the checkout are hashed
# relative to it, so a clone in another folder finds what this one cached.
# Precompiled headers need the same sloppiness as the main build's.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
if [ ! -f "$build/build.ninja" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}"
fi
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
