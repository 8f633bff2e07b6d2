#pragma once
// The engine's one-shot `history --record --json` run: the engine records a used-space point in its
// own data folder and prints the history. Started like every engine start (the file checked through
// the descriptor that is then executed), ended after the time limit, its output capped.

#include "shared/core/Executor.h"
#include "shared/process/ExecutableCheck.h"
#include "shared/process/OneShotRunner.h"

#include <string>

namespace sorvik {

class EngineHistory
{
public:
    struct Options
    {
        std::string executable;
        ExecutableCheck::Rules rules;
        OneShotRunner::Limits limits;
    };

    explicit EngineHistory(Options options);

    // The engine beside the monitor: both lie in libexec/disk-sorvik/.
    static std::string engineBeside(const std::string &monitorProgram);

    // Starts a run; done gets its result on replyOn. Runs may overlap; the monitor starts one at a
    // time.
    void run(Executor &replyOn, OneShotRunner::Completion done);

private:
    Options m_options;
    OneShotRunner m_runner;
};

} // namespace sorvik
