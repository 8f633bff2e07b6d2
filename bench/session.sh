# Sourced by the benchmarks that run our programs: a private Xvfb that never resets and a session bus
# of its own. Appends their pids to the caller's pids array and exports DISPLAY and
# DBUS_SESSION_BUS_ADDRESS.
start_session() {
    local display=:$((100 + RANDOM % 400))
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset > /dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=$display
    for _ in $(seq 200); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.05; done
    eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | {
        read -r address; read -r pid; echo "export DBUS_SESSION_BUS_ADDRESS='$address'; bus_pid=$pid"; })"
    pids+=("$bus_pid")
}

# A work folder of the caller's own in $work, and a trap that ends every pid in the pids array and
# removes the folder when the script ends.
start_work() {
    work=$(mktemp -d "/tmp/$1.XXXXXX")
    pids=()
    trap 'for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done; rm -rf "$work"' EXIT INT TERM
}
