/*
 * Turns a task into the engine's command line and environment, runs it under the limits and maps
 * the outcome to its output or a HelperError. Problems are logged here in detail, while the caller
 * of the operator gets only the error value.
 */
#include "helper/EngineLaunch.h"

namespace sorvik {

using Outcome = OneShotRunner::Result::Outcome;

EngineLaunch::EngineLaunch(std::string engine, ExecutableCheck::Rules rules, std::chrono::milliseconds runLimit,
                           const Log &log)
    : m_engine(std::move(engine))
    , m_rules(std::move(rules))
    , m_limits { runLimit, std::chrono::seconds(5), PrivilegedHelper::outputLimit }
    , m_log(log)
{ }

HelperRequests::LaunchResult EngineLaunch::operator()(const PrivilegedHelper::Task &task, uid_t callerUID) const
{
    const OneShotRunner::Command command { m_engine, PrivilegedHelper::engineArguments(task), m_rules,
                                           PrivilegedHelper::engineEnvironment(callerUID) };
    auto result = OneShotRunner::runHere(command, m_limits);
    // Refused and LaunchFailed return at once. The other outcomes go on to the output test, so a
    // run stopped at its limit still returns what it had printed, and one that printed nothing is
    // engineFailed.
    switch (result.outcome) {
    case Outcome::Refused:
        m_log.error("the installed engine can't be used: " + result.problem);
        return HelperError::engineInvalid;
    case Outcome::LaunchFailed:
        m_log.error("the engine didn't start: " + result.problem);
        return HelperError::engineFailed;
    case Outcome::TimedOut:
        m_log.error(task.id + " took too long; the engine was stopped");
        break;
    case Outcome::Exited:
    case Outcome::Signaled:
        break;
    }
    // Whatever the exit status, an engine that answered has answered.
    if (result.output.empty())
        return HelperError::engineFailed;
    return std::move(result.output);
}

} // namespace sorvik
