/*
 * Runs the monitor's hourly history call against a scripted engine and checks what ends up in
 * history.json and in the log. Launching the monitor starts a first run at once, and advancing the
 * virtual clock by 60 minutes reaches the next one. The script is a real process that virtual time
 * does not hurry, so tests wait with historySettled() before they advance or look at results;
 * otherwise the next hourly tick could find the run still under way and skip it.
 */
#include "tests/Disk_Sorvik_Monitor/MonitorFixture.h"

#include "shared/history/UsageHistory.h"

#include <filesystem>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

class MonitorHistoryTest : public test::MonitorFixture
{
};

// Short limits, so a hanging engine is ended within the test.
OneShotRunner::Limits shortLimits()
{
    OneShotRunner::Limits limits;
    limits.timeout = 1s;
    limits.killDelay = 500ms;
    // 65,536 bytes: ample for a normal answer, but less than the 100,000 bytes of padding in the
    // output cap case below.
    limits.maxOutputBytes = 64 * 1024;
    return limits;
}

} // namespace

TEST_F(MonitorHistoryTest, RunsOnTicksZeroSixtyAndOneTwentyOnlyWhenNoneIsUnderWay)
{
    OneShotRunner::Limits patient;
    // Long enough that the blocked script is not ended before the test releases it.
    patient.timeout = 600s;
    // Each run waits until the test lets it answer.
    useEngine("echo run >> @DIR@/runs\nwhile [ ! -e @DIR@/go ]; do sleep 0.05; done\ncat @DIR@/answer.json", patient);
    launch();
    ASSERT_TRUE(test::waitUntil(executor, [this] { return engineRuns() == 1; }));

    advance(60min); // tick 60 finds the first run still under way
    // The tick at launch counts as well: 1 + 60.
    EXPECT_EQ(monitor->sampleCount(), 61);
    EXPECT_TRUE(monitor->isHistoryInFlight());
    engine->script.dir.write("go", "");
    ASSERT_TRUE(historySettled());
    EXPECT_EQ(files->readHistory()->volume.usedBytes, 400u);
    // Now at minute 119. The run skipped at tick 60 is not made up for, so the next is due at tick
    // 120.
    advance(59min); // nothing is caught up
    EXPECT_FALSE(monitor->isHistoryInFlight());
    EXPECT_EQ(engineRuns(), 1);

    engine->script.dir.write("answer.json", test::historyAnswer(700));
    advance(1min);
    ASSERT_TRUE(historySettled());
    EXPECT_EQ(engineRuns(), 2);
    const auto stored = files->readHistory();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->volume.usedBytes, 700u);
}

TEST_F(MonitorHistoryTest, GoodAnswerIsStoredWithoutItsPoints)
{
    launch();
    ASSERT_TRUE(historySettled());
    // The clock has not moved since launch, so the start time is also the time the monitor gives
    // the answer.
    const auto expected = UsageHistory::fromEngineOutput(test::historyAnswer(400), startTime(calendar));
    ASSERT_TRUE(expected.points);
    EXPECT_EQ(files->readHistory(), expected.withoutPoints());
}

TEST_F(MonitorHistoryTest, FailedOrUnreadableAnswersAreNeverStoredAndLoggedOncePerKind)
{
    struct Case
    {
        const char *name;
        std::string engine;
        const char *logged;
    };
    const std::string answer = "cat @DIR@/answer.json";
    const char *engineFailed = "The engine's history call failed";
    const char *readingFailed = "Reading the engine's history failed";
    const Case cases[] = {
        { "non-zero exit", answer + "\nexit 3", engineFailed },
        { "killed", answer + "\nkill -9 $$", engineFailed },
        { "failed status", "echo '" + test::historyAnswer(900, "failed") + "'", engineFailed },
        { "other schema", "echo '" + test::historyAnswer(900, "ok", 4) + "'", engineFailed },
        { "hangs", "exec sleep 600", engineFailed },
        { "floods without end", "exec yes", engineFailed },
        { "empty output", "exit 0", readingFailed },
        { "not JSON", "echo 'history: ok'", readingFailed },
        // A good answer after more than the output cap of padding: cut off, so never read.
        { "past the output cap", "head -c 100000 /dev/zero | tr '\\0' ' '\n" + answer, readingFailed },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        useEngine(c.engine, shortLimits());
        // Replaces the answer of 400 that useEngine() wrote. With 900 here and 400 in the stored
        // file, a wrongly accepted answer would change the file's bytes.
        engine->script.dir.write("answer.json", test::historyAnswer(900));
        ASSERT_FALSE(files->write(UsageHistory::fromEngineOutput(test::historyAnswer(400), startTime(calendar))));
        const auto before = test::readFile(files->directory / "history.json");
        launch();
        ASSERT_TRUE(historySettled());
        advance(60min);
        ASSERT_TRUE(historySettled());
        EXPECT_EQ(test::readFile(files->directory / "history.json"), before);
        // Two runs failed, at launch and an hour later, but the same kind is logged once.
        EXPECT_EQ(log.count(c.logged), 1);
        EXPECT_EQ(log.lines.size(), 1u);
        // The next useEngine() replaces the EngineHistory this monitor was built on, so the
        // monitor has to go first.
        monitor.reset();
    }
}

TEST_F(MonitorHistoryTest, AKindIsLoggedOnceEvenWithGoodRunsBetween)
{
    test::LogCapture log;
    // Fails on the first and the third run.
    useEngine("echo run >> @DIR@/runs\nn=$(wc -l < @DIR@/runs)\n[ $n -eq 2 ] || exit 1\ncat @DIR@/answer.json");
    launch();
    ASSERT_TRUE(historySettled());
    advance(60min);
    ASSERT_TRUE(historySettled());
    EXPECT_TRUE(files->readHistory());
    advance(60min);
    ASSERT_TRUE(historySettled());
    EXPECT_EQ(engineRuns(), 3);
    EXPECT_EQ(log.count("The engine's history call failed"), 1);
}

TEST_F(MonitorHistoryTest, UnwritableHistoryFileIsLoggedWithTheReason)
{
    test::LogCapture log;
    // A folder with the file's name makes the write fail although the engine's answer is good.
    std::filesystem::create_directories(files->directory / "history.json");
    launch();
    ASSERT_TRUE(historySettled());
    advance(60min);
    ASSERT_TRUE(historySettled());
    EXPECT_EQ(log.count("Writing history.json failed: "), 1);
    EXPECT_EQ(log.count("Is a directory"), 1);
}

TEST_F(MonitorHistoryTest, EngineThatFailsItsCheckNeverRuns)
{
    test::LogCapture log;
    launch(); // the first run only proves the script runs as it is
    ASSERT_TRUE(historySettled());
    monitor.reset();
    // The changed script would still add to "runs" if it were started, so a count that stays at 1
    // proves it was refused beforehand.
    engine->script.dir.write("engine", "#!/bin/sh\necho run >> " + engine->file("runs") + "\n");
    launch();
    ASSERT_TRUE(historySettled());
    EXPECT_EQ(engineRuns(), 1);
    EXPECT_EQ(log.count("The engine's history call failed"), 1);
}
