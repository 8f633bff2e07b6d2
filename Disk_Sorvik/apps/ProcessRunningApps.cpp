/*
 * Takes a fresh sample of the processes for each question and matches it to the apps, so no answer
 * comes from an earlier sample. Both running() and quit() go through others(), which leaves out
 * this program and its direct children.
 */
#include "Disk_Sorvik/apps/ProcessRunningApps.h"

#include <unistd.h>

namespace sorvik {

ProcessRunningApps::ProcessRunningApps(std::filesystem::path procRoot)
    : m_procRoot(procRoot)
    , m_processes(std::move(procRoot))
{ }

std::vector<ProcessSample> ProcessRunningApps::others()
{
    // Calls from several threads take turns at m_processes; the matching afterwards works on a
    // copy and needs no lock.
    const std::lock_guard lock(m_mutex);
    std::vector<ProcessSample> processes = m_processes.sample();
    const std::int32_t self = ::getpid();
    std::erase_if(processes, [self](const ProcessSample &p) { return p.pid == self || p.parentPID == self; });
    return processes;
}

std::set<std::string> ProcessRunningApps::running(const std::vector<AppProcesses::App> &apps)
{
    const auto processes = others();
    std::set<std::string> found;
    for (const auto &app : apps) {
        // The answer is a set of bundle ids, so an app without one can't be reported.
        if (app.bundleId && !AppProcesses::of(app, processes).empty())
            found.insert(*app.bundleId);
    }
    return found;
}

void ProcessRunningApps::quit(const AppProcesses::App &app)
{
    AppProcesses::askToQuit(AppProcesses::of(app, others()), m_procRoot);
}

} // namespace sorvik
