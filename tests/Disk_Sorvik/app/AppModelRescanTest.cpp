// When the app scans without being asked: the stale rule, what counts as busy, the access sheet in the
// way, and what coming to the front, a reopen and the end of a long job set off.

#include "tests/Disk_Sorvik/AppRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace sorvik;
using namespace std::chrono_literals;

TEST(AppModelRescan, StaleScanIsRepeatedOnlyWhenNothingElseIsGoingOn)
{
    struct Case
    {
        const char *name;
        // Runs once the rig is started and idle, before the scans are counted, so a case may start
        // scans of its own.
        std::function<void(test::AppRig &)> arrange;
        bool scans;
        // Handed to the rig when it is created, since the model has to find them at start-up;
        // arrange would come too late.
        PropertyDictionary preferences = {};
    };
    // Used by nearly all the cases that expect no scan, so that the named reason, and not a fresh
    // scan, is what holds the rescan back.
    const auto stale = [](test::AppRig &rig) { rig.clock.advance(61s); };
    // The limit itself does not count as stale: at 60 s nothing happens, at 61 s the scan is
    // repeated. The quiet time after a task link ends the other way, as it holds at 9 s and is
    // over at exactly 10 s.
    const Case cases[] = {
        { "more than 60 s after the last scan", stale, true },
        { "60 s after the last scan", [](test::AppRig &rig) { rig.clock.advance(60s); }, false },
        { "automatic rescans off",
          stale,
          false,
          { { std::string(AppModel::kScanOnLaunchKey), PropertyValue(false) } } },
        { "a long job runs",
          [&](test::AppRig &rig) {
              stale(rig);
              rig.model.jobs().tryStart(JobCenter::Job::Cleanup);
          },
          false },
        { "the engine stopped",
          [&](test::AppRig &rig) {
              stale(rig);
              // Set before the crash, so that the start which follows it fails and the engine
              // stays stopped instead of coming back.
              rig.engine.failNextStart(EngineError::launchFailed("gone"));
              rig.engine.crash(9);
              rig.run();
              ASSERT_EQ(rig.model.engine().state().kind, EngineStore::State::Kind::Stopped);
          },
          false },
        { "a clean request is pending",
          [&](test::AppRig &rig) {
              stale(rig);
              rig.model.navigation().setPendingClean(true);
          },
          false },
        { "a task link came 9 s ago",
          [&](test::AppRig &rig) {
              // The clock moves on before the link opens because the stamp takes the time of
              // opening. The other order would make the stamp 70 s old.
              stale(rig);
              rig.model.open("disksorvik://confirm");
              rig.clock.advance(9s);
          },
          false },
        { "a task link came 10 s ago",
          [&](test::AppRig &rig) {
              stale(rig);
              rig.model.open("disksorvik://confirm");
              rig.clock.advance(10s);
          },
          true },
        { "a task link stamped in the future",
          [&](test::AppRig &rig) {
              // The scan is 120 - 30 = 90 s old and so stale, while the stamp lies 30 s ahead of
              // the clock. Its age of -30 s counts as within the quiet time.
              rig.clock.advance(120s);
              rig.model.open("disksorvik://confirm");
              rig.clock.advance(-30s);
          },
          false },
        { "the saved scan has not loaded yet",
          [&](test::AppRig &rig) {
              // The hold has to be in place before the scope changes, or the load of the saved
              // scan might be over by the time the rule is asked.
              rig.engine.hold("report");
              rig.model.scan().select(ScanScope::home(), false);
              stale(rig);
          },
          false },
        { "the user stopped the last scan",
          [&](test::AppRig &rig) {
              rig.model.scan().scan();
              rig.run();
              // stop() only asks; the job counts as stopped once the engine has ended the scan
              // with cancelled, which the test supplies.
              rig.model.scan().stop();
              rig.run();
              rig.engine.finish(rig.engine.last("scan"), "cancelled");
              rig.run();
              ASSERT_TRUE(rig.model.scan().job().is(ScanJob::Kind::stopped));
              stale(rig);
          },
          false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::AppRig rig(c.preferences);
        rig.startIdle();
        c.arrange(rig);
        rig.run();
        // Taken after arrange, as the case of the stopped scan sends one itself.
        const auto before = rig.scans();
        rig.model.rescanIfStale(false);
        rig.run();
        EXPECT_EQ(rig.scans(), before + (c.scans ? 1 : 0));
    }
}

TEST(AppModelRescan, RescanWaitingForTheSheetIsSetUpOnceAndChecksAgainWhenItCloses)
{
    test::AppRig rig;
    rig.startIdle();
    rig.clock.advance(61s);
    rig.model.access().setSheetPresented(true);
    // Three requests while the sheet is up must leave one waiting rescan, not three.
    for (int i = 0; i < 3; ++i)
        rig.model.rescanIfStale(false);
    rig.run();
    // The one scan is the launch scan from startIdle().
    EXPECT_EQ(rig.scans(), 1u);

    rig.model.access().setSheetPresented(false);
    rig.run();
    EXPECT_EQ(rig.scans(), 2u) << "exactly one rescan once the sheet is gone";
}

TEST(AppModelRescan, RuleIsAppliedAgainWhenTheSheetCloses)
{
    test::AppRig rig;
    rig.startIdle();
    rig.clock.advance(61s);
    rig.model.access().setSheetPresented(true);
    rig.model.rescanIfStale(false);
    // Started after the rescan was put off and before the sheet closes. Had the decision been kept
    // from the first request, a scan would now go out beside the running job.
    rig.model.jobs().tryStart(JobCenter::Job::Duplicates);
    rig.model.access().setSheetPresented(false);
    rig.run();
    EXPECT_EQ(rig.scans(), 1u);
}

TEST(AppModelRescan, ComingToTheFrontReadsTheDiskChecksAccessThenRescans)
{
    test::AppRig rig;
    rig.startIdle();
    const int reads = rig.capacityReads;
    const auto checks = rig.engine.count("access");
    rig.clock.advance(61s);
    // Holds the answer back, so the state between the access check and the rescan can be looked
    // at.
    rig.engine.hold("access");
    emit rig.activation.becameActive();
    rig.run();
    EXPECT_EQ(rig.capacityReads, reads + 1);
    EXPECT_EQ(rig.engine.count("access"), checks + 1);
    EXPECT_EQ(rig.scans(), 1u) << "the rescan waits for the access check";

    rig.engine.answer(rig.engine.last("access"), test::accessAnswer("granted"));
    rig.run();
    EXPECT_EQ(rig.scans(), 2u);
}

TEST(AppModelRescan, ReopenWaitsForTheActivationWork)
{
    test::AppRig rig;
    rig.startIdle();
    rig.clock.advance(61s);
    rig.engine.hold("access");
    emit rig.activation.becameActive();
    // Arrives while the check set off by the activation is still open. It must neither rescan
    // ahead of the answer nor add a second scan afterwards, hence 1 and then 2.
    emit rig.activation.reopened();
    rig.run();
    EXPECT_EQ(rig.scans(), 1u);

    rig.engine.answer(rig.engine.last("access"), test::accessAnswer("granted"));
    rig.run();
    EXPECT_EQ(rig.scans(), 2u);
}

TEST(AppModelRescan, GrantThatDidNotTakeRestartsTheEngineUnlessAScanRuns)
{
    for (const bool scanning : { false, true }) {
        SCOPED_TRACE(scanning ? "while scanning" : "idle");
        test::AppRig rig;
        rig.startIdle();
        // Replaced only after start-up, so the refusal is the answer to the activation's check.
        rig.engine.script("access", test::accessAnswer("not_granted"));
        if (scanning) {
            rig.model.scan().scan();
            rig.run();
        }
        // Has to come before the activation: a refusal leads to a restart because a grant was
        // expected.
        rig.model.access().expectGrant();
        emit rig.activation.becameActive();
        rig.run();
        // The first start is the launch. A restart during a scan would cut it off, so the count
        // stays at 1 there, while the need to relaunch is reported in both cases.
        EXPECT_EQ(rig.engine.starts(), scanning ? 1 : 2);
        EXPECT_TRUE(rig.model.access().needsRelaunch());
    }
}

TEST(AppModelRescan, EveryEndOfALongJobReadsTheDiskOnce)
{
    test::AppRig rig;
    rig.startIdle();
    const int reads = rig.capacityReads;
    rig.model.jobs().tryStart(JobCenter::Job::Cleanup);
    rig.run();
    EXPECT_EQ(rig.capacityReads, reads) << "the start of a job reads nothing";
    rig.model.jobs().finish(JobCenter::Job::Cleanup);
    rig.run();
    EXPECT_EQ(rig.capacityReads, reads + 1);
}

TEST(AppModelRescan, ADeletionApprovedInThePanelRescansTheScopeShownOnceTheJobEnds)
{
    test::AppRig rig;
    rig.startIdle();
    rig.model.scan().select(ScanScope::home(), false);
    rig.run();
    ASSERT_TRUE(rig.model.scan().report());

    // Fresh as the scan is, what it measured changed.
    auto before = rig.scans();
    // The clock has not moved since the scan was loaded, so the stale rule alone would refuse this
    // scan.
    rig.model.refreshAfterDeletion();
    rig.run();
    ASSERT_EQ(rig.scans(), before + 1);
    EXPECT_EQ(rig.model.scan().scope(), ScanScope::home());
    const auto &args = rig.engine.last("scan").args;
    const auto scopeArgs = ScanScope::home().arguments();
    // Looks for the scope's arguments as one unbroken run, wherever they stand among the scan's
    // other arguments.
    EXPECT_TRUE(std::search(args.begin(), args.end(), scopeArgs.begin(), scopeArgs.end()) != args.end());

    // While that scan runs (it may have walked past the change), the next one waits for its end.
    rig.model.refreshAfterDeletion();
    rig.run();
    EXPECT_EQ(rig.scans(), before + 1);
    // Ending the running scan releases the one that waited, which makes two scans in all since the
    // count was taken.
    rig.engine.answer(rig.engine.last("scan"), test::engineLine("scan-report.json"));
    rig.run();
    EXPECT_EQ(rig.scans(), before + 2);
}
