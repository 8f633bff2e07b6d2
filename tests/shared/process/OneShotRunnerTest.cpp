/*
 * Runs small shell scripts through a OneShotRunner and checks the single result each run delivers:
 * how it ended, its status and what it wrote. Results arrive through an executor that the tests
 * drive by hand, so a test waits by running that executor until a condition holds. Scripts leave
 * marks and process ids in files, which lets a test see what really ran and whether it is gone
 * afterwards.
 */
#include "shared/process/OneShotRunner.h"
#include "tests/support/EngineScript.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace sorvik;
using namespace std::chrono_literals;
using Outcome = OneShotRunner::Result::Outcome;

namespace {

using test::EngineScript;
using test::processGone;
using test::readPid;
using test::waitUntil;

struct Runs
{
    test::ManualExecutor executor;
    std::optional<OneShotRunner::Result> result;

    // The old result is cleared first, or a second run would seem finished at once. If no result
    // arrives in time the test is marked as failed and a default result is returned, so callers
    // never read an empty optional.
    OneShotRunner::Result run(OneShotRunner &runner, OneShotRunner::Command command)
    {
        result.reset();
        runner.run(std::move(command), executor, [this](OneShotRunner::Result r) { result = std::move(r); });
        EXPECT_TRUE(waitUntil(executor, [&] { return result.has_value(); }));
        return result.value_or(OneShotRunner::Result {});
    }
};

} // namespace

TEST(OneShotRunner, ReturnsStatusAndOutputOnTheCallersExecutor)
{
    // The script echoes its arguments and a variable to one stream and a word to the other, so a
    // mix-up of any of them shows. Status 3 still counts as Exited, but not as succeeded.
    EngineScript engine("echo \"out $* $GREETING\"; echo problem >&2; exit 3");
    engine.command.arguments = { "install", "--cli" };
    engine.command.environment = Environment { { "GREETING", "hello" } };
    OneShotRunner runner;
    Runs runs;
    runner.run(engine.command, runs.executor, [&](OneShotRunner::Result r) { runs.result = std::move(r); });
    EXPECT_FALSE(runs.result); // nothing is delivered but through the executor
    ASSERT_TRUE(waitUntil(runs.executor, [&] { return runs.result.has_value(); }));
    EXPECT_EQ(runs.result->outcome, Outcome::Exited);
    EXPECT_EQ(runs.result->status, 3);
    EXPECT_EQ(runs.result->output, "out install --cli hello\n");
    EXPECT_EQ(runs.result->errorOutput, "problem\n");
    EXPECT_FALSE(runs.result->succeeded());
}

TEST(OneShotRunner, RefusesAChangedEngineWithoutStartingIt)
{
    EngineScript engine("touch @DIR@/ran");
    auto changed = engine.command;
    // The first digit is swapped for another valid one, "0" for "1" and anything else for "0", so
    // the hash is well-formed and merely wrong.
    changed.rules.sha256[0] = changed.rules.sha256[0] == '0' ? '1' : '0';
    OneShotRunner runner;
    Runs runs;
    const auto refused = runs.run(runner, changed);
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_FALSE(refused.problem.empty());
    // The missing mark proves that no part of the script ran, which the outcome alone would not.
    EXPECT_FALSE(std::filesystem::exists(engine.file("ran")));

    // With its true hash the same script runs and leaves its mark.
    EXPECT_TRUE(runs.run(runner, engine.command).succeeded());
    EXPECT_TRUE(std::filesystem::exists(engine.file("ran")));
}

TEST(OneShotRunner, TimeOutEndsTheWholeGroupEvenWhenTermIsIgnored)
{
    // An ignored TERM is inherited by the background sleep, so neither process reacts to it and
    // both need KILL. With the limits below that comes after about 300 + 300 ms.
    EngineScript engine("trap '' TERM\nsleep 1000 &\necho $! > @DIR@/child\nwhile :; do sleep 1; done");
    OneShotRunner runner({ .timeout = 300ms, .killDelay = 300ms });
    Runs runs;
    const auto result = runs.run(runner, engine.command);
    EXPECT_EQ(result.outcome, Outcome::TimedOut);
    // For a process ended by a signal, status holds the signal number and not an exit code.
    EXPECT_EQ(result.status, SIGKILL);
    const pid_t child = readPid(engine.file("child"));
    ASSERT_GT(child, 0);
    EXPECT_TRUE(waitUntil(runs.executor, [&] { return processGone(child); }));
}

// The engine stopped for taking too long answers as it ends; what it writes then is kept, even the part
// that reaches the pipe after it has ended (here from a process outside its group).
TEST(OneShotRunner, AnAnswerWrittenAsATimedOutEngineStopsIsKept)
{
    // The engine ends once the late writer has left its group.
    EngineScript engine("trap 'echo first; setsid sh -c \"touch @DIR@/left; sleep 0.5; echo rest\" &\n"
                        "  until [ -e @DIR@/left ]; do sleep 0.01; done; exit 0' TERM\n"
                        "while :; do sleep 0.1; done");
    // Only the time limit is shortened; the default kill delay leaves the trap time to finish.
    // TERM comes at about 300 ms and brings "first", and "rest" follows about half a second after
    // the writer has left the group.
    OneShotRunner runner({ .timeout = 300ms });
    Runs runs;
    const auto result = runs.run(runner, engine.command);
    // The script ends by itself with status 0, yet the outcome still says that time ran out.
    EXPECT_EQ(result.outcome, Outcome::TimedOut);
    EXPECT_EQ(result.output, "first\nrest\n");
}

TEST(OneShotRunner, WhatTheRunLeftBehindDoesNotHoldItOpen)
{
    // The background child keeps the output pipe open; the run still ends when the engine exits.
    EngineScript engine("sleep 1000 &\necho $! > @DIR@/child\necho done");
    OneShotRunner runner;
    Runs runs;
    const auto result = runs.run(runner, engine.command);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.output, "done\n");
    const pid_t child = readPid(engine.file("child"));
    ASSERT_GT(child, 0);
    // The child is ended as well, perhaps slightly after the result arrives, hence the wait.
    EXPECT_TRUE(waitUntil(runs.executor, [&] { return processGone(child); }));
}

TEST(OneShotRunner, CapsTheOutput)
{
    // Success with 100,000 bytes written against a cap of 1,000 means the excess is read and
    // dropped. If reading stopped, head could block on a full pipe; if the pipe were closed early,
    // SIGPIPE would end it.
    EngineScript engine("head -c 100000 /dev/zero");
    OneShotRunner runner({ .maxOutputBytes = 1000 });
    Runs runs;
    const auto result = runs.run(runner, engine.command);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.output.size(), 1000u);
    EXPECT_TRUE(result.truncated);
}

TEST(OneShotRunner, DestroyingTheRunnerEndsTheRunAndDropsItsResult)
{
    // exec keeps the process id, so the number written is that of the sleep itself.
    EngineScript engine("echo $$ > @DIR@/pid\nexec sleep 1000");
    test::ManualExecutor executor;
    bool delivered = false;
    pid_t pid = 0;
    {
        OneShotRunner runner;
        runner.run(engine.command, executor, [&](OneShotRunner::Result) { delivered = true; });
        // The runner may be destroyed only once the script is known to be running, or there would
        // be no process to end.
        ASSERT_TRUE(waitUntil(executor, [&] { return (pid = readPid(engine.file("pid"))) > 0; }));
    }
    // There is no waiting here: the process must be gone by the time the destructor returns.
    EXPECT_TRUE(processGone(pid));
    // Runs whatever is still queued, so a late delivery would be noticed.
    executor.runUntilIdle();
    EXPECT_FALSE(delivered);
}
