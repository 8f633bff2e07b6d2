// The scan store against a scripted engine: starting, following and stopping scans, the saved scan,
// switching scopes, and the rescan rule.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScriptedEngine.h"
#include "tests/support/TempDir.h"

#include "SorvikKit/overview/RescanPolicy.h"
#include "SorvikKit/overview/ScanStore.h"
#include "shared/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;
using Kind = ScanJob::Kind;

namespace {

ScanReport decoded(const json::Json &line)
{
    return json::decode<ScanReport>(line);
}

// One folder per ten files, so walking(250) reports 25 folders read.
json::Json walking(std::uint64_t files)
{
    return { { "phase", "walking" }, { "directories_read", files / 10 }, { "files_seen", files } };
}

// A store of its own, for tables whose every case starts afresh.
struct Rig
{
    // The store can use the other members because it is declared after them. It gets no job
    // centre, so the cases check the one it offers through jobs().
    explicit Rig(const Clock &clock)
        : store(engine.client(), settings, executor, clock)
    { }

    // Loads report.json as the saved scan.
    void loadSaved()
    {
        // Good for one request only. A later load stays open, and the case can answer it in its
        // own way.
        engine.scriptOnce("report", test::engineLine("report.json"));
        store.loadSaved();
        executor.runUntilIdle();
    }

    test::ManualExecutor executor;
    test::ScriptedEngine engine { executor };
    MemorySettingsStore settings;
    ScanStore store;
};

// The job centre is passed in from outside, so a test can occupy it with another job or watch the
// store claim and release it. Scans and loads have no standing answer and stay open until a test
// answers them.
class ScanStoreTest : public ::testing::Test
{
protected:
    void run() { executor.runUntilIdle(); }

    // A finished scan that left the fixture's report.
    void scanOnce(const json::Json &answer = test::engineLine("scan-report.json"))
    {
        store.scan();
        run();
        // The first run() has sent the request, which is waiting now; the answer takes effect only
        // with the second one.
        engine.answer(engine.last("scan"), answer);
        run();
    }

    test::ManualExecutor executor;
    test::ScriptedEngine engine { executor };
    test::FakeClock clock;
    MemorySettingsStore settings;
    JobCenter jobs;
    ScanStore store { engine.client(), settings, executor, clock, &jobs };
};

} // namespace

TEST_F(ScanStoreTest, ScanClaimsTheJobCentreOnceAndNamesTheScope)
{
    store.scan();
    // The second call comes before anything has run, so the claim has to be made at once in
    // scan(), not when the request goes out.
    store.scan();
    run();
    EXPECT_EQ(engine.sentArgs(),
              (std::vector<std::vector<std::string>> { { "scan", "--progress", "--scope", "drive" } }));
    EXPECT_EQ(store.job(), ScanJob::scanning());
    EXPECT_EQ(jobs.running(), JobCenter::Job::Scan);
    EXPECT_EQ(store.scanStartedAt(), clock.now());

    engine.answer(engine.last("scan"), test::engineLine("scan-report.json"));
    run();
    EXPECT_TRUE(jobs.isIdle());
    EXPECT_EQ(store.job(), ScanJob::idle());
}

TEST_F(ScanStoreTest, ScanWhileAnotherLongJobRunsDoesNothing)
{
    // The centre holds one long job at a time, so the scan can't claim it. No request is sent, and
    // the other job's claim is left as it was.
    ASSERT_TRUE(jobs.tryStart(JobCenter::Job::Cleanup));
    store.scan();
    run();
    EXPECT_EQ(engine.count("scan"), 0u);
    EXPECT_EQ(store.job(), ScanJob::idle());
    EXPECT_EQ(jobs.running(), JobCenter::Job::Cleanup);
}

TEST_F(ScanStoreTest, ProgressArrivesInOrderAndTheLastEventStays)
{
    std::vector<std::uint64_t> seen;
    QObject::connect(&store.progress(), &ScanProgress::latestChanged, [&] {
        const auto &latest = store.progress().latest();
        // An empty holder is noted as 0, which makes the clearing at the start visible in the
        // list.
        seen.push_back(latest ? latest->filesSeen.value_or(0) : 0);
    });
    store.scan();
    run();
    const auto scan = engine.last("scan");
    engine.progress(scan, walking(10));
    engine.progress(scan, walking(250));
    engine.progress(scan, { { "phase", "saving" }, { "files_seen", 300 } });
    run();
    engine.answer(scan, test::engineLine("scan-report.json"));
    run();
    // The start clears the holder (0 here), then every event in the order the engine sent it.
    EXPECT_EQ(seen, (std::vector<std::uint64_t> { 0, 10, 250, 300 }));
    ASSERT_TRUE(store.progress().latest());
    EXPECT_EQ(store.progress().latest()->phase, ProgressEvent::Phase::Saving);

    // Cleared within scan() itself, as nothing has run since.
    store.scan();
    EXPECT_FALSE(store.progress().latest());
}

// A view made when a scan begins (a new scope's first scan, say) reads the progress and the start at
// that moment: they are the new scan's, never the phase and counters the previous scan ended with.
TEST_F(ScanStoreTest, ANewScanBeginsWithNothingOfThePreviousOne)
{
    store.scan();
    run();
    engine.progress(engine.last("scan"), { { "phase", "saving" } });
    run();
    engine.answer(engine.last("scan"), test::engineLine("scan-report.json"));
    run();
    ASSERT_TRUE(store.progress().latest());
    // Moves the time on, so that the start of the new scan can't be mistaken for that of the
    // previous one.
    clock.advance(10min);

    std::vector<std::pair<bool, std::optional<SystemTime>>> atStart;
    // Connected after the first scan, so only the second is noted. The values are taken inside the
    // signal: the progress has to be cleared and the start set before the job change is announced,
    // or a view built in response would show old figures.
    QObject::connect(&store, &ScanStore::jobChanged, [&] {
        if (store.job().is(Kind::scanning))
            atStart.emplace_back(store.progress().latest().has_value(), store.scanStartedAt());
    });
    store.scan();
    ASSERT_EQ(atStart.size(), 1u);
    EXPECT_FALSE(atStart[0].first) << "the previous scan's last event";
    EXPECT_EQ(atStart[0].second, clock.now());
}

TEST_F(ScanStoreTest, TheAnswerDecidesHowTheScanEnds)
{
    // Two different reports, so that each case shows whether the earlier one was replaced or kept.
    const ScanReport earlier = decoded(test::engineLine("report.json"));
    const ScanReport fresh = decoded(test::engineLine("scan-report.json"));
    struct Case
    {
        const char *what;
        std::function<void(test::ScriptedEngine &, const test::ScriptedEngine::Request &)> answer;
        ScanJob job;
        ScanReport report;
    };
    // A partial scan counts as finished if it brings a report. An ok without a report is no
    // failure either, but leaves the earlier report in place. The other endings keep that report
    // too and put the engine's message in the job, or "The scan failed." when there is none.
    const std::vector<Case> cases {
        { "complete", [](auto &e, auto &r) { e.answer(r, test::engineLine("scan-report.json")); }, ScanJob::idle(),
          fresh },
        { "partial with a report",
          [](auto &e, auto &r) { e.answer(r, test::with(test::engineLine("scan-report.json"), "/status", "partial")); },
          ScanJob::idle(), fresh },
        { "ok without a readable report", [](auto &e, auto &r) { e.finish(r, "ok"); }, ScanJob::idle(), earlier },
        { "failed", [](auto &e, auto &r) { e.finish(r, "failed", "The disk went away."); },
          ScanJob::failed("The disk went away."), earlier },
        { "not found without errors", [](auto &e, auto &r) { e.finish(r, "not_found"); },
          ScanJob::failed("The scan failed."), earlier },
        { "engine stopped", [](auto &e, auto &) { e.crash(3); }, ScanJob::failed("The engine stopped (exit 3)."),
          earlier },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(clock);
        rig.loadSaved();
        ASSERT_EQ(rig.store.report(), earlier);

        rig.store.scan();
        rig.executor.runUntilIdle();
        // Sets the end apart from the start, so that scanFinishedAt() can't pass by holding the
        // start time.
        clock.advance(5s);
        c.answer(rig.engine, rig.engine.last("scan"));
        rig.executor.runUntilIdle();
        EXPECT_EQ(rig.store.job(), c.job);
        EXPECT_EQ(rig.store.report(), c.report);
        EXPECT_EQ(rig.store.scanFinishedAt(), clock.now());
        // The job centre must be released on every ending, a crash included, or no further long
        // job could start.
        EXPECT_TRUE(rig.store.jobs().isIdle());
    }
}

TEST_F(ScanStoreTest, StopWaitsForTheEngineToConfirm)
{
    store.scan();
    run();
    store.stop();
    run();
    // The request is only marked as cancelled. The engine may still be working, so the job stays
    // scanning and there is no finishing time yet.
    EXPECT_TRUE(engine.last("scan").cancelled);
    EXPECT_EQ(store.job(), ScanJob::scanning());
    EXPECT_FALSE(store.scanFinishedAt());

    // The stopped job carries the moment of the confirmation, two seconds after stop() was called.
    clock.advance(2s);
    engine.finish(engine.last("scan"), "cancelled");
    run();
    EXPECT_EQ(store.job(), ScanJob::stopped(clock.now()));
    EXPECT_EQ(store.scanFinishedAt(), clock.now());
    EXPECT_TRUE(jobs.isIdle());

    // Stopping with no scan running changes nothing.
    store.stop();
    run();
    EXPECT_EQ(store.job(), ScanJob::stopped(clock.now()));
}

TEST_F(ScanStoreTest, LoadingTheSavedScan)
{
    const ScanReport saved = decoded(test::engineLine("report.json"));
    struct Case
    {
        const char *what;
        std::function<void(test::ScriptedEngine &, test::ManualExecutor &)> answer;
        std::optional<ScanReport> report;
        ScanJob job;
    };
    // The line is captured by value in the returned function, which is called long after
    // answerWith() has returned.
    const auto answerWith = [](json::Json line) {
        return [line](test::ScriptedEngine &e, test::ManualExecutor &) {
            e.answer(e.last("report"), line);
        };
    };
    // not_found means there is no saved scan, so the report shown before is cleared without a
    // failure. The other failures say nothing about that, so the report stays and the job carries
    // the message.
    const std::vector<Case> cases {
        { "a saved scan", answerWith(test::engineLine("report.json")), saved, ScanJob::idle() },
        { "none saved", answerWith(test::ScriptedEngine::line("report", "not_found", "No scan.")), std::nullopt,
          ScanJob::idle() },
        { "failed with a message", answerWith(test::ScriptedEngine::line("report", "failed", "The index is damaged.")),
          saved, ScanJob::failed("The index is damaged.") },
        { "failed without a message", answerWith(test::ScriptedEngine::line("report", "failed")), saved,
          ScanJob::failed("The saved scan could not be read.") },
        { "no answer in time", [](auto &, test::ManualExecutor &x) { x.advance(10s); }, saved,
          ScanJob::failed("The engine did not answer report in time.") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(clock);
        // Starts each case with a report on show, so that keeping and clearing it can be told
        // apart.
        rig.loadSaved();

        rig.store.loadSaved();
        rig.executor.runUntilIdle();
        EXPECT_EQ(rig.engine.last("report").args, (std::vector<std::string> { "report", "--scope", "drive" }));
        c.answer(rig.engine, rig.executor);
        rig.executor.runUntilIdle();
        EXPECT_EQ(rig.store.report(), c.report);
        EXPECT_EQ(rig.store.job(), c.job);
        // Set after a failed load as well: it says that the load is over, not that it found
        // something.
        EXPECT_TRUE(rig.store.hasLoaded());
    }
}

TEST_F(ScanStoreTest, ALoadForAScopeLeftMeanwhileIsDropped)
{
    test::TempDir folder;
    store.loadSaved();
    run();
    const auto driveLoad = engine.last("report");
    // Switching without a scan still asks for the new scope's saved scan, so two loads are open at
    // once.
    store.select(ScanScope::forFolder(folder.path()), false);
    run();
    const auto folderLoad = engine.last("report");
    ASSERT_NE(driveLoad.id, folderLoad.id);

    // The answer for the drive comes first and is readable, but the store is on the folder now. It
    // must neither show the report nor count as the folder's load.
    engine.answer(driveLoad, test::engineLine("scan-report.json"));
    run();
    EXPECT_FALSE(store.report());
    EXPECT_FALSE(store.hasLoaded());

    engine.answer(folderLoad, test::engineLine("report.json"));
    run();
    EXPECT_EQ(store.report(), decoded(test::engineLine("report.json")));
    EXPECT_TRUE(store.hasLoaded());
}

TEST_F(ScanStoreTest, AFailedLoadLeavesARunningScanAlone)
{
    store.scan();
    store.loadSaved();
    run();
    // The job has room for one state, and the running scan keeps it: the failed load is not shown
    // there, although it counts as finished.
    engine.finish(engine.last("report"), "failed", "The index is damaged.");
    run();
    EXPECT_EQ(store.job(), ScanJob::scanning());
    EXPECT_TRUE(store.hasLoaded());
}

TEST_F(ScanStoreTest, ASavedScanOlderThanAFinishedScanIsNotShown)
{
    store.loadSaved();
    run();
    const auto load = engine.last("report");
    // The load was requested before this scan and is answered after it. By then the scan's report
    // is the newer one, so the late answer only ends the load.
    scanOnce();
    engine.answer(load, test::engineLine("report.json"));
    run();
    EXPECT_EQ(store.report(), decoded(test::engineLine("scan-report.json")));
    EXPECT_TRUE(store.hasLoaded());
}

TEST_F(ScanStoreTest, SelectingAnotherScopeSavesItAndLoadsItsScan)
{
    test::TempDir folder;
    engine.script("report", test::engineLine("scan-report.json"));
    store.loadSaved();
    run();
    ASSERT_TRUE(store.report());
    // The current scope again, without a scan: nothing at all, not even a reload.
    store.select(ScanScope::drive(), false);
    run();
    // The one request is the load from the beginning.
    EXPECT_EQ(engine.requests().size(), 1u);

    const auto scope = ScanScope::forFolder(folder.path());
    // Overrides the standing answer, so the new scope's load stays open while its scan starts.
    engine.hold("report");
    store.select(scope, true);
    // None of this waits for the executor: the scope is changed and saved, the old scope's report
    // is dropped and the scan has begun by the time select() returns.
    EXPECT_EQ(store.scope(), scope);
    EXPECT_EQ(settings.string(ScanScope::kDefaultsKey), folder.path().string());
    EXPECT_FALSE(store.report());
    EXPECT_FALSE(store.hasLoaded());
    EXPECT_EQ(store.job(), ScanJob::scanning());
    run();
    // The scan does not wait for the saved one, and the saved one, answered later, leaves it running.
    EXPECT_EQ(engine.last("scan").args,
              (std::vector<std::string> { "scan", "--progress", "--path", folder.path().string() }));
    engine.answer(engine.last("report"), test::engineLine("report.json"));
    run();
    EXPECT_TRUE(store.hasLoaded());
    // The saved scan is shown while the new one is still running; it gives way only when that scan
    // brings a report of its own.
    EXPECT_EQ(store.report(), decoded(test::engineLine("report.json")));
    EXPECT_EQ(store.job(), ScanJob::scanning());

    // While scanning, a switch without a scan is ignored.
    store.select(ScanScope::drive(), false);
    run();
    EXPECT_EQ(store.scope(), scope);
    EXPECT_FALSE(store.queued());
}

TEST_F(ScanStoreTest, AScopeChosenDuringAScanWaitsForItsEnd)
{
    test::TempDir b, c;
    store.scan();
    // Only one scope can wait, and the latest choice replaces the one before, so the folder b is
    // never loaded or scanned.
    store.select(ScanScope::forFolder(b.path()), true);
    store.select(ScanScope::forFolder(c.path()), true);
    store.select(ScanScope::drive(), true); // the scope being scanned: the queued one stays
    run();
    EXPECT_EQ(store.queued(), ScanScope::forFolder(c.path()));
    EXPECT_EQ(store.scope(), ScanScope::drive());

    engine.script("report", test::engineLine("report.json"));
    engine.answer(engine.last("scan"), test::engineLine("scan-report.json"));
    run();
    EXPECT_EQ(store.scope(), ScanScope::forFolder(c.path()));
    EXPECT_FALSE(store.queued());
    EXPECT_EQ(ScanScope::load(settings), ScanScope::forFolder(c.path()));
    const auto &sent = engine.requests();
    // The drive's scan, then the load and the scan of c. The queued scope goes through the same
    // steps as one selected while idle.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].args, (std::vector<std::string> { "report", "--path", c.path().string() }));
    EXPECT_EQ(sent[2].args, (std::vector<std::string> { "scan", "--progress", "--path", c.path().string() }));
    EXPECT_EQ(store.job(), ScanJob::scanning());
}

TEST_F(ScanStoreTest, LastScanIsTheLatestKnownMoment)
{
    EXPECT_FALSE(store.lastScanAt());

    // The moment of a saved scan is its end: a start of 1,700,000,000 s plus 5,000 ms gives
    // 1,700,000,005 s.
    auto line = test::with(test::engineLine("report.json"), "/started_at_unix_ms", 1'700'000'000'000ull);
    engine.script("report", test::with(line, "/elapsed_ms", 5'000));
    store.loadSaved();
    run();
    EXPECT_EQ(store.lastScanAt(), SystemTime(1'700'000'005s));

    clock.set(SystemTime(1'800'000'000s));
    store.scan();
    // A scan that has only just started counts already, with its start time, and is later than the
    // saved one.
    EXPECT_EQ(store.lastScanAt(), clock.now());
}

TEST(RescanPolicy, Decides)
{
    using D = RescanPolicy::Decision;
    const SystemTime now(1'800'000'000s);
    struct Case
    {
        // In the order of the arguments of decide().
        bool busy, hasLoaded, stopped, sheetOpen;
        std::optional<SystemTime> lastScan;
        D expected;
    };
    // A scan is due when the last one is more than 60 s old, so exactly 60 s still skips, or when
    // none is known. An open sheet postpones a scan that is due and has no effect on one that
    // isn't. Being busy, not loaded yet or stopped skips even without a known scan.
    const Case cases[] = {
        { false, true, false, false, now - 60s, D::skip },
        { false, true, false, false, now - 61s, D::scan },
        { false, true, false, true, now - 61s, D::waitForSheet },
        { false, true, false, true, std::nullopt, D::waitForSheet },
        { false, true, false, false, std::nullopt, D::scan },
        { false, true, true, false, std::nullopt, D::skip },
        { true, true, false, false, std::nullopt, D::skip },
        { false, false, false, false, std::nullopt, D::skip },
    };
    for (const auto &c : cases)
        EXPECT_EQ(RescanPolicy::decide(c.busy, c.hasLoaded, c.stopped, c.sheetOpen, c.lastScan, now), c.expected);
}
