#pragma once
// Runs the engine's one-shot `install … --json` for the whole app, one run at a time in the order asked:
// the command-line link and the agents' skill files are changed by no two runs at once (a page's check,
// its switches, the launch-time relink). Each run is checked and started through one descriptor, in a
// process group of its own, bounded in time and output. Main thread only.

#include "shared/core/Executor.h"
#include "shared/process/ExecutableCheck.h"
#include "shared/process/OneShotRunner.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class InstallProcess
{
public:
    struct Result
    {
        enum class Outcome {
            answered, // the engine ran; output holds what it printed, whatever its exit status
            notRun, // the engine could not be checked or started
            timedOut, // stopped after the time limit
            tooLong, // printed more than the limit allows
            skipped, // its arguments said no when its turn came
        };
        Outcome outcome = Outcome::notRun;
        std::string output;
    };

    // The arguments between "install" and "--json", asked for when the run's turn comes; none skips it.
    using Arguments = std::function<std::optional<std::vector<std::string>>()>;
    using Done = std::function<void(Result)>;
    // Queues one run; what the stores are given, so tests can answer in its place.
    using Run = std::function<void(Arguments arguments, Done done)>;

    InstallProcess(std::string executable, ExecutableCheck::Rules rules, Executor &mainThread,
                   OneShotRunner::Limits limits = {});
    // Ends a run still going; queued runs and completions are dropped.
    ~InstallProcess();
    InstallProcess(const InstallProcess &) = delete;
    InstallProcess &operator=(const InstallProcess &) = delete;

    // done runs on the main thread once the run has ended or was skipped.
    void run(Arguments arguments, Done done);
    // A run function bound to this queue; once the queue is gone its calls are dropped.
    Run runner();

    bool isRunning() const;
    std::size_t waiting() const;

    // Arguments that never change.
    static Arguments fixed(std::vector<std::string> arguments);

private:
    struct Queue;

    std::shared_ptr<Queue> m_queue;
};

} // namespace sorvik
