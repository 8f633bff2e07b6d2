#!/usr/bin/env python3
"""Measures what each listed process costs while left alone: CPU share of one core, resident memory,
context switches a second over all its threads (its wake-ups), and the files under the home that
changed. Reads only /proc/<pid>/stat, /proc/<pid>/status, /proc/<pid>/smaps_rollup and
/proc/<pid>/task/*/status, which count a process's own time and switches however busy the rest of the
machine is. Beside the resident memory, which counts every page of the shared libraries a process
touched, it gives its proportional share (PSS: a shared page split between the processes that map it)
and its anonymous memory (heap and stacks, its own alone).
    idle_cost.py PROGRAMS_FILE SECONDS HOME"""
import os
import sys
import time

TICKS = os.sysconf('SC_CLK_TCK')


def cpu_seconds(pid):
    with open(f'/proc/{pid}/stat') as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def status_value(path, key):
    with open(path) as f:
        for line in f:
            if line.startswith(key + ':'):
                return int(line.split()[1])
    return 0


def switches(pid):
    total = 0
    for tid in os.listdir(f'/proc/{pid}/task'):
        path = f'/proc/{pid}/task/{tid}/status'
        try:
            total += status_value(path, 'voluntary_ctxt_switches') + status_value(path, 'nonvoluntary_ctxt_switches')
        except OSError:
            pass  # a thread that ended meanwhile
    return total


def snapshot(pid):
    return cpu_seconds(pid), switches(pid), time.monotonic()


def files(root):
    seen = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            try:
                info = os.lstat(path)
            except OSError:
                continue
            seen[path] = (info.st_ino, info.st_mtime_ns, info.st_size)
    return seen


def main():
    programs = [line.split() for line in open(sys.argv[1]) if line.strip()]
    seconds = float(sys.argv[2])
    home = sys.argv[3]
    before = {pid: snapshot(pid) for _, pid in programs}
    files_before = files(home)
    rss_peak = {pid: 0 for _, pid in programs}
    pss_peak = {pid: 0 for _, pid in programs}
    anon_peak = {pid: 0 for _, pid in programs}
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        time.sleep(min(5, max(0, end - time.monotonic())))
        for _, pid in programs:
            try:
                rss_peak[pid] = max(rss_peak[pid], status_value(f'/proc/{pid}/status', 'VmRSS'))
                pss_peak[pid] = max(pss_peak[pid], status_value(f'/proc/{pid}/smaps_rollup', 'Pss'))
                anon_peak[pid] = max(anon_peak[pid], status_value(f'/proc/{pid}/smaps_rollup', 'Anonymous'))
            except OSError:
                pass
    files_after = files(home)
    changed = sorted(p for p in set(files_before) | set(files_after) if files_before.get(p) != files_after.get(p))
    print(f"{'program':<12} {'CPU % of a core':>16} {'RSS MB (peak)':>14} {'PSS MB':>7} {'anon MB':>8} "
          f"{'wake-ups/s':>11}")
    for name, pid in programs:
        try:
            cpu, switched, start = before[pid]
            cpu2, switched2, stop = snapshot(pid)
        except OSError:
            print(f'{name:<12} ended during the run')
            continue
        wall = stop - start
        print(f'{name:<12} {100 * (cpu2 - cpu) / wall:>16.3f} {rss_peak[pid] / 1024:>14.1f} '
              f'{pss_peak[pid] / 1024:>7.1f} {anon_peak[pid] / 1024:>8.1f} {(switched2 - switched) / wall:>11.2f}')
    print(f'over {seconds / 60:.1f} min; files changed under the home meanwhile: {len(changed)}')
    for path in changed:
        print('  ' + os.path.relpath(path, home))


if __name__ == '__main__':
    main()
