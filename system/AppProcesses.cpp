/*
 * Matches sampled processes to an installed app and sends SIGTERM to a list of them. The test for
 * one process tries its executable path first and its app id second, and the filter applies that
 * test to a whole sample. The quitting step takes its list as given and does not test again that
 * the processes belong to the app. Nothing is kept between calls; pid and start time tie a sample
 * to the later signal.
 */
#include "system/AppProcesses.h"

#include "shared/activity/ProcessGroups.h"
#include "system/ProcDirectory.h"
#include "system/ProcessStat.h"

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace sorvik {
namespace {

bool inside(const std::string &path, const std::string &folder)
{
    // With folder /opt/app, /opt/app/run is inside, while /opt/apple and /opt/app/ are not.
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

bool namesApp(const std::optional<ProcessGroups::AppIdentity> &identity, const std::string &bundleId)
{
    if (!identity)
        return false;
    return identity->isSnap ? identity->key == "snap." + bundleId : identity->key == bundleId;
}

// Through the system calls themselves: this C library's header declares the wrappers without C linkage.
int pidfdOpen(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

bool pidfdSignal(int pidfd, int signal)
{
    return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

} // namespace

bool AppProcesses::runs(const ProcessSample &process, const App &app)
{
    // An empty app path has to be ruled out first, as inside() would find every absolute path in
    // it.
    if (!app.path.empty() && !process.path.empty() && (process.path == app.path || inside(process.path, app.path)))
        return true;
    if (!app.bundleId || app.bundleId->empty())
        return false;
    return namesApp(ProcessGroups::appFromCgroup(process.cgroup), *app.bundleId) ||
        namesApp(ProcessGroups::appFromPath(process.path), *app.bundleId);
}

std::vector<ProcessSample> AppProcesses::of(const App &app, const std::vector<ProcessSample> &processes)
{
    std::vector<ProcessSample> found;
    for (const auto &process : processes) {
        if (runs(process, app))
            found.push_back(process);
    }
    return found;
}

std::size_t AppProcesses::askToQuit(const std::vector<ProcessSample> &processes, const std::filesystem::path &procRoot)
{
    const ProcDirectory proc(procRoot);
    std::size_t asked = 0;
    for (const auto &process : processes) {
        // The handle comes before the stat read: in the other order the pid could change hands
        // between check and signal.
        const int handle = pidfdOpen(process.pid);
        if (handle < 0)
            continue; // ended meanwhile
        // The pidfd pins this life; the start time shows it is the one that was sampled.
        const auto stat = ProcessStat::read(proc, process.pid);
        if (stat && stat->startTime == process.startTime && pidfdSignal(handle, SIGTERM))
            ++asked;
        ::close(handle);
    }
    return asked;
}

} // namespace sorvik
