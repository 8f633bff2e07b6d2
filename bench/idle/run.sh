#!/usr/bin/env bash
# The idle cost of each of our background programs, and of the app left open on its Overview, beside
# conky with a disk I/O view where conky is installed: all of them on one private Xvfb (with trayer as
# the tray where installed) and their own session bus, left alone for the same minutes. Per process it
# reports the share of one core it used (its own CPU time over the wall time, valid on a busy
# machine), its resident memory, its wake-ups a second (context switches of all its threads), and
# the files under its homes that changed while nothing else did. A dd loop writes about 30 MB a second
# beside them (set SORVIK_BENCH_DD_MB=0 for a resting disk), so the free space moves and the monitor's
# per-process pass runs; with SORVIK_BENCH_PANEL=1 the monitor's tray panel is open while measured.
# Not part of ctest: run it by hand.
#   bench/idle/run.sh [build dir] [minutes] [settle seconds]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../../build/default}")
minutes=${2:-5}
settle=${3:-60}
libexec=$build/libexec/disk-sorvik
for program in "$libexec/disk-sorvik-monitor" "$libexec/disk-sorvik-widgets" "$libexec/sorvik"; do
    [ -x "$program" ] || { echo "build first: no $program" >&2; exit 1; }
done
command -v Xvfb > /dev/null && command -v dbus-daemon > /dev/null || { echo "needs Xvfb and dbus" >&2; exit 1; }

work=$(mktemp -d /tmp/sorvik-idle.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    sleep 1
    for pid in "${pids[@]}"; do kill -9 "$pid" 2> /dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# shellcheck source=../session.sh
. "$here/../session.sh"
start_session
if command -v trayer > /dev/null; then
    trayer --edge top --align right --widthtype pixel --width 200 --height 24 > /dev/null 2>&1 &
    pids+=($!)
fi

# A home of our own: a small folder to scan, the monitor's and the widget's settings, one placed widget.
home=$work/home
config=$home/config/com.qetra.DiskSorvik
mkdir -p "$config" "$home/runtime" "$home/engine" "$home/state/group" "$home/data" "$home/files"
chmod 700 "$home/runtime" "$home/state/group"
cp -r /usr/share/doc/bash "$home/files/" 2> /dev/null || echo "some files" > "$home/files/note.txt"
printf '{"Placements":"[{\\"id\\":\\"bench\\",\\"size\\":\\"medium\\",\\"x\\":200,\\"y\\":200,\\"change\\":\\"week\\"}]"}' \
    > "$config/com.qetra.DiskSorvik.Widgets.json"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state XDG_DATA_HOME=$home/data \
    XDG_RUNTIME_DIR=$home/runtime SORVIK_DATA_DIR=$home/engine SORVIK_GROUP_CONTAINER=$home/state/group \
    XDG_CURRENT_DESKTOP=none

"$libexec/disk-sorvik-monitor" 2>> "$work/monitor.log" &
pids+=($!)
echo "monitor $!" >> "$work/programs"
"$libexec/disk-sorvik-widgets" --placed 2>> "$work/widgets.log" &
pids+=($!)
echo "widget-host $!" >> "$work/programs"
if [ -x "$build/bin/disk-sorvik" ]; then
    "$build/bin/disk-sorvik" 2>> "$work/app.log" &
    pids+=($!)
    echo "app $!" >> "$work/programs"
else
    echo "the app is not built: measured without it" >&2
fi
if command -v conky > /dev/null; then
    cat > "$work/conky.conf" << 'CONF'
conky.config = { out_to_x = true, own_window = true, update_interval = 1.0, double_buffer = true }
conky.text = [[Disk read ${diskio_read} written ${diskio_write}
${diskiograph 30,200}]]
CONF
    conky -q -c "$work/conky.conf" > /dev/null 2>&1 &
    pids+=($!)
    echo "conky $!" >> "$work/programs"
else
    echo "conky is not installed: measured without it" >&2
fi

# The disk load: a file of the given size written each second (synced, so it reaches the disk) and removed.
ddMegabytes=${SORVIK_BENCH_DD_MB:-30}
if [ "$ddMegabytes" -gt 0 ]; then
    (
        while :; do
            dd if=/dev/zero of="$work/load" bs=1M count="$ddMegabytes" conv=fsync status=none
            rm -f "$work/load"
            sleep 1
        done
    ) &
    pids+=($!)
    echo "dd writes ${ddMegabytes} MB a second into $work"
fi

echo "settling for ${settle}s, then measuring for ${minutes} min on Xvfb $DISPLAY"
sleep "$settle"
# The app restarts the monitor when it first meets its program (and after each update), so the monitor
# measured is the one that runs now, found by its program and this bench's home, once it has been the
# only one for 20 s.
monitorsOfThisHome() {
    for pid in $(pgrep -f "^$libexec/disk-sorvik-monitor" || true); do
        tr '\0' '\n' < "/proc/$pid/environ" 2> /dev/null | grep -qx "HOME=$home" && echo "$pid"
    done
}
steady=""
for _ in $(seq 24); do
    now=$(monitorsOfThisHome | tr '\n' ' ')
    [ -n "$now" ] && [ "$now" = "$steady" ] && [ "$(wc -w <<< "$now")" -eq 1 ] && break
    steady=$now
    sleep 20
done
for pid in $steady; do
    sed -i "s/^monitor .*/monitor $pid/" "$work/programs"
    pids+=("$pid")
    if [ "${SORVIK_BENCH_PANEL:-0}" = 1 ]; then
        python3 "$here/open_panel.py" "$pid"
        sleep 10
    fi
done
python3 "$here/idle_cost.py" "$work/programs" "$((minutes * 60))" "$home"
