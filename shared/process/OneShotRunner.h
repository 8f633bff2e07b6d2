#pragma once
// Runs the engine for one command and hands back its exit status and output: checked through the same
// open descriptor that is executed, in a process group of its own, bounded in time (SIGTERM to the group
// when the time is up, SIGKILL a few seconds later) and in output. Each run waits on a worker thread of
// its own; the result is posted to the caller's executor, so the caller's thread never blocks.

#include "shared/core/Environment.h"
#include "shared/core/Executor.h"
#include "shared/core/WorkerThreads.h"
#include "shared/process/ExecutableCheck.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class OneShotRunner
{
public:
    struct Limits
    {
        std::chrono::milliseconds timeout { 30'000 };
        // Between SIGTERM and SIGKILL once the time is up.
        std::chrono::milliseconds killDelay { 3'000 };
        // Per stream; what comes after is read and dropped.
        std::size_t maxOutputBytes = std::size_t(4) << 20;
        // Once the engine ended, however: how long its output is still read, so that an answer written as
        // it was stopped arrives whole, while a child that escaped its group cannot hold the run open.
        std::chrono::milliseconds readerGrace { 5'000 };
    };

    struct Command
    {
        std::string executable;
        std::vector<std::string> arguments;
        ExecutableCheck::Rules rules;
        // Absent: the child inherits our environment; present: exactly these variables.
        std::optional<Environment> environment;
    };

    struct Result
    {
        enum class Outcome {
            Exited, // status: the exit status
            Signaled, // status: the signal that ended it
            TimedOut, // ended by us after the time limit; status as for Signaled or Exited
            Refused, // the file failed its check; nothing was started
            LaunchFailed, // the system could not start it
        };
        Outcome outcome = Outcome::LaunchFailed;
        int status = 0;
        std::string output; // standard output, at most maxOutputBytes
        std::string errorOutput; // standard error, at most maxOutputBytes
        bool truncated = false; // either stream went past the limit
        std::string problem; // Refused and LaunchFailed: why, for the log

        bool succeeded() const { return outcome == Outcome::Exited && status == 0; }
    };
    using Completion = std::function<void(Result)>;

    explicit OneShotRunner(Limits limits);
    OneShotRunner()
        : OneShotRunner(Limits {})
    { }
    // Kills what still runs and waits for the workers; their completions are dropped.
    ~OneShotRunner();
    OneShotRunner(const OneShotRunner &) = delete;
    OneShotRunner &operator=(const OneShotRunner &) = delete;

    // Starts the run and returns at once; done runs exactly once on replyOn, which must outlive this
    // runner, unless the runner is destroyed first.
    void run(Command command, Executor &replyOn, Completion done);

    // The same run on the calling thread, returning when it has ended: for a caller that has nothing
    // else to do meanwhile.
    static Result runHere(const Command &command, const Limits &limits);

    struct Run;

private:
    Limits m_limits;
    std::mutex m_mutex;
    WorkerThreads<Run> m_runs;
};

} // namespace sorvik
