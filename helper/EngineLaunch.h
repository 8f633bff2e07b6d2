#pragma once
// Runs one administrator task as root: the installed engine, checked through the descriptor that is
// then executed (no copy on disk), with the fixed command line and environment, in a process group of
// its own, stopped at the run limit and with its output capped. What it printed is the answer.

#include "shared/core/Log.h"
#include "shared/helper/HelperRequests.h"
#include "shared/process/OneShotRunner.h"

#include <chrono>
#include <string>

namespace sorvik {

class EngineLaunch
{
public:
    EngineLaunch(std::string engine, ExecutableCheck::Rules rules, std::chrono::milliseconds runLimit, const Log &log);

    HelperRequests::LaunchResult operator()(const PrivilegedHelper::Task &task, uid_t callerUID) const;

private:
    std::string m_engine;
    ExecutableCheck::Rules m_rules;
    OneShotRunner::Limits m_limits;
    const Log &m_log;
};

} // namespace sorvik
