#!/usr/bin/env bash
# The monitor's idle cost on a machine whose disks rest, measured on one whose disks do not (a shared
# build machine): the monitor alone, on a private Xvfb and session bus, in a mount namespace of its own
# where the kernel's block-device counters (/proc/diskstats and the root disk's stat file) are frozen
# copies, so it sees disks that never move while everything else is real. Needs root (for the mount
# namespace). Reports what idle_cost.py reports.
#   bench/idle/quiet_monitor.sh [build dir] [minutes] [settle seconds]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../../build/default}")
minutes=${2:-3}
settle=${3:-20}
monitor=$build/libexec/disk-sorvik/disk-sorvik-monitor
[ -x "$monitor" ] || { echo "build first: no $monitor" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "needs root for a mount namespace" >&2; exit 1; }
device=$(findmnt -n -o MAJ:MIN / | tr -d " ")
diskStat=$(readlink -f "/sys/dev/block/$device/stat")
# A partition's counters are its disk's too: freeze the whole disk's.
if [ -e "$(dirname "$diskStat")/partition" ]; then diskStat=$(dirname "$(dirname "$diskStat")")/stat; fi
[ -f "$diskStat" ] || { echo "\"/\" is not on a block device here" >&2; exit 1; }

# shellcheck source=../session.sh
. "$here/../session.sh"
start_work sorvik-quiet
start_session
cat /proc/diskstats > "$work/diskstats"
cat "$diskStat" > "$work/disk-stat"
home=$work/home
mkdir -p "$home/config/com.qetra.DiskSorvik" "$home/runtime" "$home/engine" "$home/state/group" "$home/data"
chmod 700 "$home/runtime" "$home/state/group"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state XDG_DATA_HOME=$home/data \
    XDG_RUNTIME_DIR=$home/runtime SORVIK_DATA_DIR=$home/engine SORVIK_GROUP_CONTAINER=$home/state/group \
    XDG_CURRENT_DESKTOP=none
unshare -m --propagation private sh -c 'mount --bind "$1" /proc/diskstats && mount --bind "$2" "$3" && exec "$4"' \
    sh "$work/diskstats" "$work/disk-stat" "$diskStat" "$monitor" 2>> "$work/monitor.log" &
pids+=($!)
echo "monitor $!" > "$work/programs"
echo "settling for ${settle}s, then measuring for ${minutes} min with the disks' counters frozen"
sleep "$settle"
python3 "$here/idle_cost.py" "$work/programs" "$((minutes * 60))" "$home"
