#pragma once
// Which of the apps the uninstall sheet shows run now, and asking one to quit. Calls may block on the
// process table: the sheet makes them off the main thread, one at a time.

#include "system/AppProcesses.h"

#include <set>
#include <string>
#include <vector>

namespace sorvik {

class RunningApps
{
public:
    virtual ~RunningApps() = default;

    // The bundle ids of the apps that have at least one process; apps without one never count.
    virtual std::set<std::string> running(const std::vector<AppProcesses::App> &apps) = 0;
    // A normal quit request to the app's processes; never a forced quit.
    virtual void quit(const AppProcesses::App &app) = 0;
};

} // namespace sorvik
