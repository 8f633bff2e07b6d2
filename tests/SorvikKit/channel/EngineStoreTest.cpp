/*
 * Checks how the store turns starts and crashes of the engine into a state the app can show, and
 * when it restarts the engine by itself. A crash travels from a fake engine through a real client
 * to the store, which restarts it or settles on a stopped state until retry() is called. Time
 * comes from a fake clock and work runs on a manual executor, so tests advance and drain them by
 * hand. The message table, the restart policy and the job center are also tested alone.
 */
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "tests/SorvikKit/FakeTransport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;
using State = EngineStore::State;

namespace {

class EngineStoreTest : public ::testing::Test
{
protected:
    EngineStoreTest()
    {
        // The store already exists here, so its initial starting state is not recorded; the first
        // entry is the first change after it.
        QObject::connect(&store, &EngineStore::stateChanged, [this] { states.push_back(store.state()); });
    }

    std::unique_ptr<EngineTransport> makeTransport()
    {
        auto engine = std::make_shared<test::FakeEngine>();
        launches.push_back(engine);
        auto error = nextStartError;
        nextStartError.reset();
        return std::make_unique<test::FakeTransport>(engine, error);
    }

    // Ends the newest engine with an exit status and drains the executor, so an automatic restart
    // has already run when this returns.
    void crash(int status)
    {
        launches.back()->end(EngineError::exited(status, false));
        executor.runUntilIdle();
    }

    test::ManualExecutor executor;
    test::FakeClock clock;
    JobCenter jobs;
    std::vector<std::shared_ptr<test::FakeEngine>> launches;
    std::optional<EngineError> nextStartError;
    EngineClient client { [this] { return makeTransport(); }, executor };
    // Declared after the client, executor, clock and jobs it is given, so they exist first and
    // outlive it.
    EngineStore store { client, executor, clock, &jobs };
    std::vector<State> states;
};

} // namespace

// The prepared error is used up by the first launch, so retry() succeeds.
TEST_F(EngineStoreTest, StartsReadyOrStoppedWithTheFailure)
{
    EXPECT_EQ(store.state(), State::starting());
    nextStartError = EngineError::launchFailed("Permission denied");
    store.start();
    executor.runUntilIdle();
    EXPECT_EQ(store.state(), State::stopped("The engine could not start: Permission denied"));
    store.retry();
    executor.runUntilIdle();
    EXPECT_EQ(store.state(), State::ready());
}

// The first crash is restarted, making two launches. The next comes 10 s later, inside the 30 s
// limit, so the store stays stopped. The retry is launch three, the crash right after it is
// restarted as launch four, and one 31 s later as launch five.
TEST_F(EngineStoreTest, RestartsOnceIn30Seconds)
{
    store.start();
    executor.runUntilIdle();
    crash(1);
    EXPECT_EQ(states, (std::vector<State> { State::ready(), State::restarting(), State::ready() }));
    EXPECT_EQ(launches.size(), 2u);

    clock.advance(10s);
    crash(1);
    EXPECT_EQ(store.state(), State::stopped("The engine stopped (exit 1)."));
    EXPECT_EQ(launches.size(), 2u);

    // After the user's retry the spacing starts afresh.
    store.retry();
    executor.runUntilIdle();
    crash(2);
    EXPECT_EQ(store.state(), State::ready());
    EXPECT_EQ(launches.size(), 4u);

    clock.advance(31s);
    crash(3);
    EXPECT_EQ(store.state(), State::ready());
    EXPECT_EQ(launches.size(), 5u);
}

// A stop without an error must not be taken for a crash, or the store would relaunch an engine the
// app has just stopped.
TEST_F(EngineStoreTest, AStopTheAppAskedForChangesNothing)
{
    store.start();
    executor.runUntilIdle();
    // Drops the entry from the start, so anything found later comes from the stop.
    states.clear();
    client.stop();
    executor.runUntilIdle();
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(store.state(), State::ready());
}

// While a job runs, a restart is held back and the engine is neither stopped nor replaced.
// Finishing the job lets it go ahead, and only then does its callback run.
TEST_F(EngineStoreTest, RestartWaitsForTheRunningJob)
{
    store.start();
    executor.runUntilIdle();
    ASSERT_TRUE(jobs.tryStart(JobCenter::Job::Cleanup));
    bool restarted = false;
    store.restart([&] { restarted = true; });
    executor.runUntilIdle();
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0]->stops, 0);

    jobs.finish(JobCenter::Job::Cleanup);
    executor.runUntilIdle();
    EXPECT_TRUE(restarted);
    EXPECT_EQ(launches[0]->stops, 1);
    EXPECT_EQ(launches.size(), 2u);
    EXPECT_EQ(store.state(), State::ready());

    store.restart();
    executor.runUntilIdle();
    EXPECT_EQ(launches.size(), 3u); // idle: at once
}

// An exit with status 0 is worded as a stop like any other. The detail of a protocol error is left
// out of its message, while an errno error shows the system's own text.
TEST(EngineStoreMessages, WordEveryFailure)
{
    const std::vector<std::pair<EngineError, std::string>> cases = {
        { EngineError::launchFailed("Disk Sorvik is damaged."), "The engine could not start: Disk Sorvik is damaged." },
        { EngineError::exited(1, false), "The engine stopped (exit 1)." },
        { EngineError::exited(0, false), "The engine stopped (exit 0)." },
        { EngineError::exited(9, true), "The engine was stopped by signal 9." },
        { EngineError::timedOut("findings"), "The engine did not answer findings in time." },
        { EngineError::unsupportedSchema(6), "The engine speaks version 6; this app expects 5." },
        { EngineError::notRunning(), "The engine is not running." },
        { EngineError::fromErrno(EPIPE), "Broken pipe" },
        { EngineError::protocolError("x"), "The engine sent an answer this app cannot read." },
        { EngineError::cancelIgnored("scan"), "The engine did not stop scan when asked." },
    };
    for (const auto &[error, text] : cases)
        EXPECT_EQ(EngineStore::message(error), text);
    // An exception that is not an EngineError keeps its own text.
    EXPECT_EQ(EngineStore::message(std::runtime_error("Something else.")), "Something else.");
}

// Asking also records: a yes stores the given time as the last restart. Since a refusal stores
// nothing, repeated crashes do not push the limit further away. From 1000 s, 1029 s is refused and
// 1030 s is allowed, so exactly 30 s is enough.
TEST(RestartPolicy, AllowsOneRestartPer30Seconds)
{
    RestartPolicy policy;
    const SystemTime t0 { std::chrono::seconds(1000) };
    EXPECT_TRUE(policy.allowsRestart(t0));
    EXPECT_FALSE(policy.allowsRestart(t0 + 29s));
    EXPECT_EQ(policy.lastRestart, t0); // a refusal records nothing
    EXPECT_TRUE(policy.allowsRestart(t0 + 30s));
    EXPECT_EQ(policy.lastRestart, t0 + 30s);
}

// Admission is exclusive even for the job that already runs, and finish() for a job that is not
// running leaves the current one in place.
TEST(JobCenter, AdmitsOneJobAndOnlyItsOwnerReleasesIt)
{
    JobCenter jobs;
    int changes = 0;
    QObject::connect(&jobs, &JobCenter::runningChanged, [&] { ++changes; });
    jobs.finish(JobCenter::Job::Scan);
    EXPECT_FALSE(jobs.running());
    EXPECT_TRUE(jobs.tryStart(JobCenter::Job::Cleanup));
    EXPECT_FALSE(jobs.tryStart(JobCenter::Job::Scan));
    EXPECT_FALSE(jobs.tryStart(JobCenter::Job::Cleanup));
    jobs.finish(JobCenter::Job::Scan);
    EXPECT_EQ(jobs.running(), JobCenter::Job::Cleanup);
    jobs.finish(JobCenter::Job::Cleanup);
    EXPECT_FALSE(jobs.running());
    // The accepted start and the matching finish count once each; the two refused starts and the
    // two finishes that did not match emit nothing.
    EXPECT_EQ(changes, 2);
}
