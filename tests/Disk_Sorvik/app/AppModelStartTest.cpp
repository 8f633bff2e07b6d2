// The app model's creation and start-up: nothing runs before start, the engine comes first, the saved
// scan and the access check run side by side, and the launch scan is decided only after both, by the
// two preference keys and the access sheet.

#include "tests/Disk_Sorvik/AppRig.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;
using Args = std::vector<std::vector<std::string>>;

namespace {

// The full argument list expected of a scan, with the scope last. For the drive it is { "scan",
// "--progress", "--scope", "drive" }.
std::vector<std::string> scanOf(const ScanScope &scope)
{
    std::vector<std::string> args { "scan", "--progress" };
    for (auto &argument : scope.arguments())
        args.push_back(argument);
    return args;
}

} // namespace

TEST(AppModelStart, CreatingTheModelStartsNothing)
{
    test::AppRig rig;
    // Gives queued work the chance to run, so the checks below also rule out anything the
    // constructor might have put off.
    rig.run();
    EXPECT_EQ(rig.engine.starts(), 0);
    EXPECT_TRUE(rig.engine.requests().empty());
    EXPECT_FALSE(rig.model.isStarted());
    EXPECT_EQ(rig.model.engine().state(), EngineStore::State::starting());
}

TEST(AppModelStart, EngineFirstThenSavedScanAndAccessThenTheLaunchScan)
{
    test::AppRig rig;
    bool finished = false;
    // The callback marks the end of start-up, which the checks below place at the decision about
    // the launch scan, not at the end of that scan.
    rig.model.start([&] { finished = true; });
    rig.run();
    EXPECT_EQ(rig.engine.starts(), 1);
    EXPECT_EQ(rig.model.engine().state(), EngineStore::State::ready());
    // What the engine remembers of updates first; then both asked at once, the saved scan first; the
    // launch scan waits for both answers.
    EXPECT_EQ(rig.engine.sentArgs(), (Args { { "version" }, { "report", "--scope", "drive" }, { "access" } }));

    // Answered in the reverse of the order asked, to show that the access answer alone does not
    // release the launch scan.
    rig.engine.answer(rig.engine.last("access"), test::accessAnswer("granted"));
    rig.run();
    EXPECT_EQ(rig.scans(), 0u);
    EXPECT_FALSE(finished);

    rig.engine.answer(rig.engine.last("report"), test::engineLine("report.json"));
    rig.run();
    EXPECT_TRUE(rig.model.scan().report().has_value());
    EXPECT_EQ(rig.engine.sentArgs().back(), scanOf(ScanScope::drive()));
    // Start-up is over although the launch scan has only been sent and not yet answered.
    EXPECT_TRUE(finished);
    EXPECT_TRUE(rig.model.isWorkStarted());
}

TEST(AppModelStart, SecondStartReturnsAtOnce)
{
    test::AppRig rig;
    rig.startIdle();
    const auto sent = rig.engine.requests().size();
    bool secondFinished = false;
    rig.model.start([&] { secondFinished = true; });
    rig.run();
    EXPECT_EQ(rig.engine.starts(), 1);
    EXPECT_EQ(rig.engine.requests().size(), sent);
    // The second callback is dropped, not called at once, so a caller cannot use a repeated
    // start() to wait for start-up.
    EXPECT_FALSE(secondFinished);
}

TEST(AppModelStart, EngineThatCannotStartLeavesTheRestToFailInTheirStores)
{
    test::AppRig rig;
    rig.engineRefuses = true;
    bool finished = false;
    rig.model.start([&] { finished = true; });
    rig.run();
    EXPECT_EQ(rig.model.engine().state().message,
              "The engine could not start: Disk Sorvik is damaged. Download it again from disksorvik.qetra.com.");
    // The work still ran: the saved scan's load failed in its store and nothing waits.
    EXPECT_TRUE(finished);
    // Loaded means that the attempt has ended, not that it succeeded. Start-up waits for this, so
    // a failed load has to set it too or the callback would never come.
    EXPECT_TRUE(rig.model.scan().hasLoaded());
    EXPECT_EQ(rig.model.access().status(), AccessStatus::unknown);
    EXPECT_EQ(rig.model.scan().job().kind, ScanJob::Kind::failed);
    // Nothing rescans behind the user while the engine is down.
    rig.clock.advance(1h);
    rig.model.rescanIfStale(false);
    rig.run();
    EXPECT_EQ(rig.model.scan().job().kind, ScanJob::Kind::failed);
}

TEST(AppModelStart, ScopePickedWhileTheSavedScanLoadsStillLetsStartUpFinish)
{
    test::AppRig rig;
    // Access is answered at once, which leaves the saved scan as the only thing start-up still
    // waits for.
    rig.engine.script("access", test::accessAnswer("granted"));
    bool finished = false;
    rig.model.start([&] { finished = true; });
    rig.run();
    // The user picks Home before the drive's saved scan came back: that load is dropped.
    rig.model.scan().select(ScanScope::home(), false);
    rig.run();
    const auto &requests = rig.engine.requests();
    // Searches from the front because last("report") is by now the load for Home; the first report
    // request is the one for the drive.
    const auto driveLoad = std::find_if(requests.begin(), requests.end(),
                                        [](const auto &request) { return request.command() == "report"; });
    ASSERT_NE(driveLoad, requests.end());
    // The late answer belongs to a scope no longer shown, so it must not count as the load
    // start-up waits for.
    rig.engine.answer(*driveLoad, test::engineLine("report.json"));
    rig.run();
    EXPECT_FALSE(finished);
    // Home has no saved scan, but its load has ended. That completes start-up, and the launch scan
    // goes to Home rather than to the drive.
    rig.engine.finish(rig.engine.last("report"), "not_found");
    rig.run();
    EXPECT_TRUE(finished);
    EXPECT_EQ(rig.engine.last("scan").args, scanOf(ScanScope::home()));
}

// The two preference keys decide the launch scan and automatic rescans.
TEST(AppModelStart, LaunchScanAndRescansFollowThePreferences)
{
    struct Case
    {
        const char *name;
        // Three states, since a missing key is not the same as false: without it the app scans at
        // launch unless snapshot mode is on.
        std::optional<bool> scanOnLaunch;
        bool snapshot;
        bool scans;
        bool rescans;
    };
    // For the launch scan an explicit key wins over snapshot mode, so snapshot with the key on
    // still scans once. Automatic rescans have no such exception: snapshot mode turns them off in
    // all three of its rows.
    const Case cases[] = {
        { "no keys", std::nullopt, false, true, true },
        { "scan on launch off", false, false, false, false },
        { "scan on launch on", true, false, true, true },
        { "snapshot only", std::nullopt, true, false, false },
        { "snapshot with scan on launch", true, true, true, false },
        { "snapshot with scan on launch off", false, true, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PropertyDictionary preferences;
        if (c.scanOnLaunch)
            preferences[std::string(AppModel::kScanOnLaunchKey)] = *c.scanOnLaunch;
        if (c.snapshot)
            preferences[std::string(AppModel::kSnapshotKey)] = std::string("area");
        test::AppRig rig(preferences);
        rig.startIdle();
        // Counted from zero, as the launch scan is the only one that can have run by now.
        EXPECT_EQ(rig.scans(), c.scans ? 1u : 0u);
        EXPECT_EQ(rig.model.rescansWhenForward(), c.rescans);
    }
}

TEST(AppModelStart, SnapshotModeNeverShowsTheStartupDisk)
{
    for (const bool snapshot : { false, true }) {
        SCOPED_TRACE(snapshot ? "snapshot" : "normal");
        PropertyDictionary preferences;
        if (snapshot)
            preferences[std::string(AppModel::kSnapshotKey)] = std::string("1");
        test::AppRig rig(preferences);
        // Called without start(), so the single read in the normal case comes from this call and
        // not from start-up. In snapshot mode the same call must read nothing.
        rig.model.capacity().refresh();
        rig.run();
        EXPECT_EQ(rig.capacityReads, snapshot ? 0 : 1);
        EXPECT_EQ(rig.model.capacity().startupDisk().has_value(), !snapshot);
    }
}

TEST(AppModelStart, LaunchScanWaitsForTheAccessSheetToClose)
{
    test::AppRig rig;
    // A refusal is what brings up the sheet during start-up; with access granted the launch scan
    // would go out at once.
    rig.engine.script("access", test::accessAnswer("not_granted"));
    rig.engine.script("report", test::engineLine("report.json"));
    rig.model.start();
    rig.run();
    ASSERT_TRUE(rig.model.access().isSheetPresented());
    EXPECT_EQ(rig.scans(), 0u);

    rig.model.access().setSheetPresented(false);
    rig.run();
    EXPECT_EQ(rig.scans(), 1u);
    // Once only: the sheet showing and closing again starts nothing more.
    rig.engine.answer(rig.engine.last("scan"), test::engineLine("scan-report.json"));
    rig.run();
    rig.model.access().setSheetPresented(true);
    rig.model.access().setSheetPresented(false);
    rig.run();
    EXPECT_EQ(rig.scans(), 1u);
}

TEST(AppModelStart, MonitorIsRegisteredAtStartUpExceptInSnapshotMode)
{
    struct Case
    {
        const char *name;
        PropertyDictionary preferences;
        std::vector<std::string> calls;
        bool isOn;
    };
    // The stored text is compared with the monitor the app has now: if none is stored the login
    // item is renewed, and if it matches it is only registered. Snapshot mode makes no call and
    // leaves the monitor off.
    const Case cases[] = {
        { "first launch", {}, { "renew" }, true },
        { "same monitor as last time",
          { { std::string(MonitorStore::kBuildKey), std::string("monitor|1.0") } },
          { "register" },
          true },
        { "snapshot", { { std::string(AppModel::kSnapshotKey), std::string("1") } }, {}, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::AppRig rig(c.preferences);
        rig.startIdle();
        EXPECT_EQ(rig.loginItems.calls, c.calls);
        EXPECT_EQ(rig.model.monitor().isOn(), c.isOn);
    }
}

TEST(AppModelStart, AutomaticUpdateCheckIsAskedEveryHour)
{
    test::AppRig rig({ { std::string(UpdateStore::kAutomaticKey), true } });
    // The fixture's own time of checking is replaced by the rig's present time, so that the first
    // answer counts as a check made just now by the clock the model reads.
    const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(rig.clock.now().time_since_epoch());
    // Scripted before start-up because the first check is already sent while starting.
    rig.engine.script("update",
                      test::with(test::with(test::engineLine("update-check.json"), "/results/available", false),
                                 "/results/checked_at_ms", nowMs.count()));
    rig.startIdle();
    // Never checked before: due at once, while starting.
    EXPECT_EQ(rig.engine.count("update"), 1u);
    // The executor's timers and the rig's clock move separately. Here the hourly timer fires while
    // the clock stands still, so the last check is still recent and the engine is not asked again.
    rig.executor.advance(AppModel::kUpdateCheckEvery);
    rig.run();
    EXPECT_EQ(rig.engine.count("update"), 1u);
    // 25 hours make the check due, but it is sent only when the timer next fires, which is why the
    // executor has to move on as well.
    rig.clock.advance(25h);
    rig.executor.advance(AppModel::kUpdateCheckEvery);
    rig.run();
    EXPECT_EQ(rig.engine.count("update"), 2u);
}
