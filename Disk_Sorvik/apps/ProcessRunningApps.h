#pragma once
// Running apps as the process table shows them: the user's processes, matched to an app by executable
// or scope. This program and the processes it started (the engine) never count.

#include "Disk_Sorvik/apps/RunningApps.h"
#include "system/ProcessDiskCounters.h"

#include <filesystem>
#include <mutex>

namespace sorvik {

class ProcessRunningApps final : public RunningApps
{
public:
    explicit ProcessRunningApps(std::filesystem::path procRoot = "/proc");

    std::set<std::string> running(const std::vector<AppProcesses::App> &apps) override;
    void quit(const AppProcesses::App &app) override;

private:
    std::vector<ProcessSample> others();

    std::filesystem::path m_procRoot;
    std::mutex m_mutex;
    ProcessDiskCounters m_processes;
};

} // namespace sorvik
