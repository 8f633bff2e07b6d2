// CPU cost of one per-process pass: starts a few hundred idle child processes, then times the first
// pass (every process described) and the steady passes that follow (cached descriptions).
//
//   bench_sampling [children] [passes]

#include "system/DiskCounters.h"
#include "system/ProcessDiskCounters.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Reads the calling thread's processor time, so time spent waiting, or used by the idle children,
// is not counted.
double cpuMilliseconds()
{
    timespec now = {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // 1 s and 500,000,000 ns give 1500 ms.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::vector<pid_t> startIdleChildren(int count)
{
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        // The child stays in this loop until it is killed; if it left, it would go on forking
        // children of its own. The death signal makes the kernel end it should the bench stop
        // early.
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (;;)
                ::pause();
        }
        // A failed fork returns -1 and is skipped, so the list can be shorter than count. Keeping
        // it would make stop call kill with -1, which signals every process the user may signal.
        if (pid > 0)
            children.push_back(pid);
    }
    return children;
}

void stop(const std::vector<pid_t> &children)
{
    // All are signalled before any is waited for, so they end side by side; the waiting then reaps
    // them.
    for (const pid_t pid : children)
        ::kill(pid, SIGKILL);
    for (const pid_t pid : children)
        ::waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char **argv)
{
    const int childCount = argc > 1 ? std::atoi(argv[1]) : 300;
    const int passes = argc > 2 ? std::atoi(argv[2]) : 50;
    const auto children = startIdleChildren(childCount);

    // The same object serves the first and the steady passes, since the later ones are meant to
    // find descriptions already cached.
    sorvik::ProcessDiskCounters counters;
    double start = cpuMilliseconds();
    const std::size_t rows = counters.sample().size();
    const double first = cpuMilliseconds() - start;

    std::vector<double> steady;
    for (int i = 0; i < passes; ++i) {
        start = cpuMilliseconds();
        counters.sample();
        steady.push_back(cpuMilliseconds() - start);
    }
    std::sort(steady.begin(), steady.end());

    std::vector<double> disk;
    for (int i = 0; i < passes; ++i) {
        start = cpuMilliseconds();
        sorvik::DiskCounters::read(std::chrono::system_clock::now());
        disk.push_back(cpuMilliseconds() - start);
    }
    std::sort(disk.begin(), disk.end());
    stop(children);

    std::printf("processes sampled: %zu (%d idle children)\n", rows, childCount);
    std::printf("first pass:  %.2f ms CPU\n", first);
    // Both figures come from the sorted list, so passes must be at least 1; with 50 the median is
    // index 25 and the worst is the last.
    std::printf("steady pass: median %.2f ms CPU, worst %.2f ms over %d passes\n", steady[steady.size() / 2],
                steady.back(), passes);
    std::printf("disk counters: median %.3f ms CPU\n", disk[disk.size() / 2]);
    return 0;
}
