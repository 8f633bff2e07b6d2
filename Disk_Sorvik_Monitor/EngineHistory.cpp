/*
 * Starts the engine once with fixed arguments through a one-shot runner, which took its limits at
 * construction.
 */
#include "Disk_Sorvik_Monitor/EngineHistory.h"

#include <filesystem>

namespace sorvik {

EngineHistory::EngineHistory(Options options)
    : m_options(std::move(options))
    , m_runner(m_options.limits)
{ }

std::string EngineHistory::engineBeside(const std::string &monitorProgram)
{
    // Works on the text alone, without looking at the disk: /opt/x/monitor gives /opt/x/sorvik.
    return (std::filesystem::path(monitorProgram).parent_path() / "sorvik").lexically_normal().string();
}

void EngineHistory::run(Executor &replyOn, OneShotRunner::Completion done)
{
    OneShotRunner::Command command;
    command.executable = m_options.executable;
    command.arguments = { "history", "--record", "--json" };
    command.rules = m_options.rules;
    m_runner.run(std::move(command), replyOn, std::move(done));
}

} // namespace sorvik
