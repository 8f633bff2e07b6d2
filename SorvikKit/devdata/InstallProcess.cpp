/*
 * Queues install commands and runs them one after another. A job waits in Queue until next() takes
 * it, asks for its arguments and either skips it or starts it; the completion reports the result
 * and calls next() again. The running flag is what keeps two runs apart. Callbacks and runner()
 * hold the queue weakly, so only InstallProcess keeps it alive between calls.
 */
#include "SorvikKit/devdata/InstallProcess.h"

#include "shared/core/Log.h"

namespace sorvik {
namespace {

const Log &log()
{
    static const Log instance("com.qetra.DiskSorvik", "install");
    return instance;
}

InstallProcess::Result resultOf(const OneShotRunner::Result &run)
{
    using Outcome = InstallProcess::Result::Outcome;
    switch (run.outcome) {
    case OneShotRunner::Result::Outcome::Refused:
    case OneShotRunner::Result::Outcome::LaunchFailed:
        log().error("The engine's install command did not start: " + run.problem);
        return { Outcome::notRun, {} };
    case OneShotRunner::Result::Outcome::TimedOut:
        log().error("The engine's install command was stopped after the time limit.");
        return { Outcome::timedOut, {} };
    case OneShotRunner::Result::Outcome::Exited:
    // A run ended by a signal counts as answered too, with whatever it printed, unless the output
    // was cut short.
    case OneShotRunner::Result::Outcome::Signaled:
        break;
    }
    if (run.truncated) {
        log().error("The engine's install command printed more than its limit.");
        return { Outcome::tooLong, {} };
    }
    return { Outcome::answered, run.output };
}

} // namespace

struct InstallProcess::Queue : std::enable_shared_from_this<Queue>
{
    struct Job
    {
        Arguments arguments;
        Done done;
    };

    OneShotRunner::Command base;
    Executor &main;
    OneShotRunner runner;
    std::deque<Job> waiting;
    bool running = false;

    Queue(OneShotRunner::Command command, Executor &mainThread, OneShotRunner::Limits limits)
        : base(std::move(command))
        , main(mainThread)
        , runner(limits)
    { }

    void add(Job job)
    {
        waiting.push_back(std::move(job));
        next();
    }

    void next()
    {
        while (!running && !waiting.empty()) {
            // The job leaves the queue before its callbacks run, so a done that queues another run
            // does not meet this job again.
            Job job = std::move(waiting.front());
            waiting.pop_front();
            // Only a missing function or nullopt skips the run; an empty list still runs "install
            // --json".
            auto arguments = job.arguments ? job.arguments() : std::nullopt;
            if (!arguments) {
                if (job.done)
                    job.done({ Result::Outcome::skipped, {} });
                continue;
            }
            start(std::move(*arguments), std::move(job.done));
        }
    }

    void start(std::vector<std::string> arguments, Done done)
    {
        running = true;
        OneShotRunner::Command command = base;
        command.arguments = { "install" };
        // Arguments { "a", "b" } give "install a b --json"; base stays unchanged for the next run.
        command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
        command.arguments.push_back("--json");
        std::weak_ptr<Queue> self = weak_from_this();
        runner.run(std::move(command), main, [self, done = std::move(done)](OneShotRunner::Result result) {
            auto queue = self.lock();
            if (!queue)
                return;
            // Cleared before done, so a run queued from done can start the queue at once. It joins
            // at the back, so older jobs go first, and the next() below then finds a run going and
            // does nothing.
            queue->running = false;
            if (done)
                done(resultOf(result));
            queue->next();
        });
    }
};

InstallProcess::InstallProcess(std::string executable, ExecutableCheck::Rules rules, Executor &mainThread,
                               OneShotRunner::Limits limits)
    : m_queue(std::make_shared<Queue>(OneShotRunner::Command { std::move(executable), {}, std::move(rules), {} },
                                      mainThread, limits))
{ }

InstallProcess::~InstallProcess()
{
    // A completion may hold the queue while its done destroys this object; with the list empty,
    // the next() that follows starts nothing.
    m_queue->waiting.clear();
}

void InstallProcess::run(Arguments arguments, Done done)
{
    m_queue->add({ std::move(arguments), std::move(done) });
}

InstallProcess::Run InstallProcess::runner()
{
    std::weak_ptr<Queue> queue = m_queue;
    return [queue](Arguments arguments, Done done) {
        // Calls made after the queue is gone are dropped without running done.
        if (auto alive = queue.lock())
            alive->add({ std::move(arguments), std::move(done) });
    };
}

bool InstallProcess::isRunning() const
{
    return m_queue->running;
}

std::size_t InstallProcess::waiting() const
{
    // Does not count the run in progress, which has already left the list.
    return m_queue->waiting.size();
}

InstallProcess::Arguments InstallProcess::fixed(std::vector<std::string> arguments)
{
    return [arguments = std::move(arguments)]() -> std::optional<std::vector<std::string>> {
        return arguments;
    };
}

} // namespace sorvik
