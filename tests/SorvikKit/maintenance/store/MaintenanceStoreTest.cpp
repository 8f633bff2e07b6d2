// The maintenance store against a scripted engine and a helper the test plays: the task list and safe
// total, the checkup and the selection it rebuilds, fix runs through the job centre, and administrator
// tasks through the helper.

#include "tests/SorvikKit/maintenance/MaintenanceRig.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using IdSet = std::set<std::string>;

namespace {

// GoogleTest builds a new fixture for each test, so every TEST_F starts with a fresh rig: nothing
// loaded, the job centre idle and the engine's request counts at zero. Work the store posts moves
// on only when the test calls run().
class MaintenanceStoreTest : public ::testing::Test, protected test::MaintenanceRig
{
protected:
    // A fix run of ids, started and sent.
    test::ScriptedEngine::Request startFix(const Strings &ids)
    {
        // Checkups and fix runs both go out as "optimize", so last("optimize") means the fix only
        // once run() has sent it. The check is an EXPECT because an ASSERT can't be used in a
        // function that returns a value.
        EXPECT_TRUE(store.fix(ids));
        run();
        return engine.last("optimize");
    }

    // The run's reload and new checkup, answered with the fixtures.
    void answerReloadAndCheck()
    {
        // The order matters: the store asks for the new checkup only once both parts of the
        // reload, the list and the safe total, are answered.
        answerLoad();
        answerCheck();
    }

    // The one kind of event that moves running(): the phase must be "maintaining" and a task must
    // be named.
    json::Json progress(const std::string &task) { return { { "phase", "maintaining" }, { "task", task } }; }
};

// The line is taken by value, so the caller's fixture stays as it was and can be used for further
// cases.
json::Json withStatus(json::Json line, const std::string &status)
{
    line["status"] = status;
    return line;
}

} // namespace

// ---- the task list, the safe total and the checkup ---------------------------------------------

TEST_F(MaintenanceStoreTest, LoadListsTheTasksThenAsksForTheSafeTotalOfTheScope)
{
    // load() alone puts nothing before the engine; the request is there after run(). answerLoad()
    // below starts with a run() of its own, which does no harm when the executor is already idle.
    store.load();
    run();
    EXPECT_EQ(engine.last("maintain").args, Strings { "maintain" });
    EXPECT_EQ(engine.count("findings"), 0u) << "one request after the other";
    answerLoad(5'000'000, 7);
    // One row is enough for the limit: the number and size come from the answer's totals, which
    // answerLoad fills with 5'000'000 bytes and 7 items, and not from the rows listed.
    EXPECT_EQ(engine.last("findings").args,
              (Strings { "findings", "--safety", "safe", "--limit", "1", "--scope", "drive" }));
    ASSERT_EQ(store.tasks().size(), 5u);
    EXPECT_EQ(store.tasks().front().id, "dns");
    EXPECT_EQ(store.safe(), (FindingsResult::Total { 5'000'000, 7 }));
    EXPECT_EQ(store.failure(), std::nullopt);

    // The answer is scripted before the scope changes, so a report the scan store may ask for
    // doesn't wait for the test. With a folder chosen, the next load must name it with --path
    // where it had --scope drive.
    engine.script("report", test::ScriptedEngine::line("report", "not_found"));
    scan.select(ScanScope::forFolder("/home/ann/Projects"), false);
    store.load();
    answerLoad();
    EXPECT_EQ(engine.last("findings").args,
              (Strings { "findings", "--safety", "safe", "--limit", "1", "--path", "/home/ann/Projects" }));
}

TEST_F(MaintenanceStoreTest, LoadFailuresKeepWhatWasListedBefore)
{
    // The list that must outlive every failure below. The loads in the cases get the same fixture,
    // so one copy serves them all.
    store.load();
    answerLoad();
    const auto listed = store.tasks();

    struct Case
    {
        const char *what;
        bool tasksFail;
        std::string status;
        std::optional<std::string> error;
        std::string expected;
    };
    // A load has two steps, and each has its own fallback sentence for an answer without an error
    // text. When the engine gives an error, that text is shown as it is. A partial task list
    // counts as a failure, not as a shorter list.
    const Case cases[] = {
        { "partial list, with its error", true, "partial", "Maintenance list is locked.",
          "Maintenance list is locked." },
        { "failed list, no error", true, "failed", std::nullopt, "The engine couldn’t list maintenance tasks." },
        { "findings failed", false, "failed", std::nullopt, "The engine couldn’t read safe items." },
        { "findings not found", false, "not_found", "No saved scan.", "No saved scan." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The case before this one put the safe total away, so each case begins with a load that
        // succeeds and brings it back. Without it, the check that the total stays during the next
        // load would have nothing to look at.
        store.load();
        answerLoad(9'000, 2);
        ASSERT_TRUE(store.safe());
        store.load();
        run();
        EXPECT_TRUE(store.safe()) << "the last safe total stays while the next is on its way";
        // Counted while only the list request of the second load is out, so a findings request
        // sent after a failed list would show as one more.
        const auto findingsBefore = engine.count("findings");
        if (c.tasksFail) {
            engine.finish(engine.last("maintain"), c.status, c.error);
            run();
            EXPECT_EQ(engine.count("findings"), findingsBefore) << "no findings after a failed list";
        } else {
            engine.answer(engine.last("maintain"), test::engineLine("maintain.json"));
            run();
            engine.finish(engine.last("findings"), c.status, c.error);
            run();
        }
        // The three parts end differently: the failure is shown, the task list stays from the load
        // before, and the safe total is gone, even when it was the list that failed.
        EXPECT_EQ(store.failure(), c.expected);
        EXPECT_EQ(store.tasks(), listed);
        EXPECT_EQ(store.safe(), std::nullopt) << "a failed load puts the safe total away";
    }
}

TEST_F(MaintenanceStoreTest, OnlyTheLatestLoadPublishesAndACancelledOneLeavesNoFailure)
{
    store.load();
    run();
    const auto first = engine.last("maintain");
    store.load();
    run();
    const auto second = engine.last("maintain");
    // The newer load is answered first and with an empty list, unlike the fixture's five tasks.
    // The older one then fails late, when its outcome must no longer reach the failure or the
    // list.
    engine.answer(second, test::with(test::engineLine("maintain.json"), "/results/tasks", json::Json::array()));
    run();
    engine.finish(first, "failed", "The first load failed.");
    run();
    EXPECT_EQ(store.failure(), std::nullopt) << "the older load's failure is not shown";
    EXPECT_TRUE(store.tasks().empty()) << "the newer load's list stands";

    // The person left the page: the load's own caller stopped it.
    auto handle = store.load();
    // The request has to be with the engine before the handle is cancelled, and the cancellation
    // needs a run() of its own before the engine sees it. The "cancelled" answer after that is an
    // end the caller asked for, so no failure is shown.
    run();
    handle.cancel();
    run();
    EXPECT_TRUE(engine.last("maintain").cancelled);
    engine.finish(engine.last("maintain"), "cancelled");
    run();
    EXPECT_EQ(store.failure(), std::nullopt);
}

TEST_F(MaintenanceStoreTest, CheckupSelectsWhatTheEngineTicksAndWhatThePersonTicked)
{
    store.load();
    answerLoad();
    store.check();
    run();
    EXPECT_TRUE(store.isChecking());
    EXPECT_EQ(engine.last("optimize").args, (Strings { "optimize", "--check" }));
    // The checkup from the first call is still unanswered, so this call joins it. Both are served
    // by the single answer below.
    store.check();
    run();
    EXPECT_EQ(engine.count("optimize"), 1u) << "a second checkup while one runs sends nothing";
    answerCheck();
    EXPECT_FALSE(store.isChecking());
    ASSERT_TRUE(store.checkup());
    // The fake clock stands still here, so the time of the checkup can be compared exactly.
    EXPECT_EQ(store.checkedAt(), clock.now());
    // The engine ticks the thumbnails; dns is an administrator fix; fonts is a task nobody ticked.
    EXPECT_EQ(store.selection(), IdSet { "thumbnails" });
    // Not the size of the selection: two are worth fixing while one id is selected, since an
    // administrator fix is left out of the selection.
    EXPECT_EQ(store.worthFixingCount(), 2);

    // These choices are made between two checkups and tested by the next one, which builds the
    // selection again from the engine's ticks and what the person changed. The engine still ticks
    // thumbnails, yet the person's untick wins.
    store.setSelected("thumbnails", false);
    store.setSelected("dns", true); // an administrator fix, and an administrator task
    store.setSelected("fonts", true); // an ordinary task
    store.setSelected("memory", true); // a fine check without a fix
    store.check();
    answerCheck();
    EXPECT_EQ(store.selection(), IdSet { "fonts" })
        << "an unticked engine tick stays off; nothing needing an administrator or without a fix is selected";

    // The latest choice counts: ticking thumbnails again replaces the earlier untick, and fonts,
    // ticked before the last checkup, lasts through this one as well.
    store.setSelected("thumbnails", true);
    store.check();
    answerCheck();
    EXPECT_EQ(store.selection(), (IdSet { "fonts", "thumbnails" }));
}

TEST_F(MaintenanceStoreTest, ACallerLeavingStopsOnlyACheckupNobodyElseWaitsFor)
{
    loadAndCheck();
    auto page = store.check();
    run();
    // The page is the only caller waiting, so its leaving cancels the engine's request itself. In
    // the second half the fix run waits for the same checkup, and the page's handle lets go of the
    // page's share only.
    page.cancel();
    run();
    EXPECT_TRUE(engine.last("optimize").cancelled);
    engine.finish(engine.last("optimize"), "cancelled");
    run();
    EXPECT_EQ(store.checkupFailure(), std::nullopt) << "nobody waits for that failure";

    // A fix run's new checkup joins the one the page started: the page leaving does not stop it.
    page = store.check();
    run();
    // Kept by id, because the fix run started next is an "optimize" request too and becomes the
    // last one.
    const auto checkup = engine.last("optimize").id;
    engine.answer(startFix({ "thumbnails" }), test::engineLine("optimize.json"));
    // Ends the reload, which is the point where the fix run wants its checkup and joins the one
    // still waiting. Only then are there two callers, so the page must not cancel before this.
    answerLoad();
    page.cancel();
    run();
    for (const auto &request : engine.requests()) {
        if (request.id == checkup) {
            EXPECT_FALSE(request.cancelled);
        }
    }
}

TEST_F(MaintenanceStoreTest, AFailedCheckupKeepsTheOneBefore)
{
    // A checkup needs no task list: nothing has been loaded in this test.
    store.check();
    answerCheck();
    const auto shown = store.checkup();
    const auto at = store.checkedAt();
    const auto selected = store.selection();
    // Moves the time on, so that a failed checkup that wrongly set checkedAt() would be noticed.
    clock.advance(1h);

    store.check();
    run();
    // A partial checkup is not shown in part. It counts as failed, and without an error text the
    // store uses its own sentence.
    engine.finish(engine.last("optimize"), "partial");
    run();
    EXPECT_EQ(store.checkupFailure(), "The engine couldn’t check this computer.");
    EXPECT_EQ(store.checkup(), shown);
    EXPECT_EQ(store.checkedAt(), at);
    EXPECT_EQ(store.selection(), selected);
    EXPECT_FALSE(store.isChecking());

    store.check();
    run();
    // The old failure goes when the new checkup starts, before any answer. The crash that follows
    // then leaves a message of its own, with the exit code in it.
    EXPECT_EQ(store.checkupFailure(), std::nullopt) << "a new checkup clears the old failure";
    engine.crash(3);
    run();
    EXPECT_EQ(store.checkupFailure(), "The engine stopped (exit 3).");
}

// ---- fix runs ----------------------------------------------------------------------------------

TEST_F(MaintenanceStoreTest, FixRunFollowsProgressThenReloadsAndChecksBeforeReleasingTheJobCentre)
{
    loadAndCheck();
    store.setSelected("fonts", true);
    // fix() runs the ids it is given, in that order, as the arguments show. The selection is not
    // its source; it only loses those ids once the run has started.
    const auto request = startFix({ "thumbnails", "fonts" });
    EXPECT_EQ(request.args, (Strings { "optimize", "thumbnails", "fonts", "--progress" }));
    EXPECT_EQ(jobs.running(), JobCenter::Job::Maintenance);
    EXPECT_TRUE(store.isRunning());
    // Until the first progress event the run has queued ids and no running one. The refused second
    // fix below must leave this run as it is.
    EXPECT_EQ(store.queued(), (Strings { "thumbnails", "fonts" }));
    EXPECT_TRUE(store.running().empty());
    EXPECT_TRUE(store.selection().empty()) << "the run's ids leave the selection";
    EXPECT_FALSE(store.fix({ "fonts" })) << "one run at a time";

    engine.progress(request, progress("thumbnails"));
    run();
    EXPECT_EQ(store.running(), IdSet { "thumbnails" });
    engine.progress(request, { { "phase", "deleting" }, { "items_done", 1 } });
    engine.progress(request, { { "phase", "maintaining" } });
    run();
    EXPECT_EQ(store.running(), IdSet { "thumbnails" }) << "other phases and events without a task change nothing";
    // running() follows the latest event: fonts takes the place of thumbnails and is not added
    // beside it.
    engine.progress(request, progress("fonts"));
    run();
    EXPECT_EQ(store.running(), IdSet { "fonts" });

    // The receipt is there as soon as the run is answered, and queued() and running() are empty.
    // Only the job centre is held on, through the reload and the checkup, so no other job can
    // start in between.
    engine.answer(request, test::engineLine("optimize.json"));
    run();
    ASSERT_TRUE(store.receipt());
    EXPECT_EQ(store.receipt()->freedBytes, 182'000'000u);
    EXPECT_TRUE(store.queued().empty());
    EXPECT_TRUE(store.running().empty());
    EXPECT_EQ(jobs.running(), JobCenter::Job::Maintenance) << "held through the reload";
    answerLoad();
    EXPECT_EQ(jobs.running(), JobCenter::Job::Maintenance) << "held through the new checkup";
    EXPECT_TRUE(store.isChecking());
    answerCheck();
    EXPECT_TRUE(jobs.isIdle());
    EXPECT_FALSE(store.isRunning());
    // Both ids left the selection when the run began. Thumbnails is back because the engine ticks
    // it again; fonts was the person's own tick, and the run has used that up.
    EXPECT_EQ(store.selection(), IdSet { "thumbnails" }) << "the new checkup may select a fixed id again";
    EXPECT_TRUE(store.receipt()) << "the receipt stays until the person moves on";

    // Moving on drops the receipt and starts a checkup in one call.
    store.checkAgain();
    EXPECT_EQ(store.receipt(), std::nullopt);
    EXPECT_TRUE(store.isChecking());
}

TEST_F(MaintenanceStoreTest, FixAnswersLeaveAReceiptOrAFailure)
{
    const auto result = test::engineLine("optimize.json");
    // An answer with a status and perhaps an error, but no results, which is what separates a
    // failure from a receipt in the cases below.
    const auto bare = [](const std::string &status, std::optional<std::string> error = {}) {
        return test::ScriptedEngine::line("optimize", status, std::move(error));
    };
    struct Case
    {
        const char *what;
        json::Json answer;
        bool receipt;
        std::optional<std::string> failure;
    };
    // Status and results decide together. With results, ok, partial, failed and cancelled all
    // leave a receipt and no failure. Any other status, such as complete, is refused even though
    // results came with it. Without results a failure is shown, except after a cancellation, which
    // leaves neither.
    const Case cases[] = {
        { "ok", result, true, std::nullopt },
        { "partial with results", withStatus(result, "partial"), true, std::nullopt },
        { "failed with results", withStatus(result, "failed"), true, std::nullopt },
        { "cancelled with results", withStatus(result, "cancelled"), true, std::nullopt },
        { "failed, no results, no error", bare("failed"), false, "The fixes didn’t run." },
        { "failed with an error", bare("failed", "The cache is busy."), false, "The cache is busy." },
        { "complete is not read", withStatus(result, "complete"), false, "The fixes didn’t run." },
        { "not found is not read", withStatus(result, "not_found"), false, "The fixes didn’t run." },
        { "cancelled without results", bare("cancelled"), false, std::nullopt },
    };
    // All cases share one store, so each also shows that a new run clears the last outcome: the
    // failed run without results follows one that left a receipt, and the cancelled one follows a
    // failure. Each run must give the job centre back, or the next startFix would be refused.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        engine.answer(startFix({ "thumbnails" }), c.answer);
        answerReloadAndCheck();
        EXPECT_EQ(store.receipt().has_value(), c.receipt);
        EXPECT_EQ(store.fixFailure(), c.failure);
        EXPECT_TRUE(jobs.isIdle());
        EXPECT_FALSE(store.isRunning());
    }

    // The failure is shown once the fix run itself has ended; the reload need not be answered
    // first.
    startFix({ "thumbnails" });
    engine.crash(1);
    run();
    EXPECT_EQ(store.fixFailure(), "The engine stopped (exit 1).");
    EXPECT_EQ(store.receipt(), std::nullopt);
}

TEST_F(MaintenanceStoreTest, StopCancelsTheFixesButNotTheReloadAndCheckupAfterThem)
{
    loadAndCheck();
    const auto request = startFix({ "thumbnails", "fonts" });
    engine.progress(request, progress("thumbnails"));
    run();
    // stop() only asks. The run is over when the engine answers "cancelled", and queued() is
    // checked after that answer.
    store.stop();
    run();
    EXPECT_TRUE(engine.last("optimize").cancelled);
    engine.finish(request, "cancelled");
    run();
    EXPECT_EQ(store.receipt(), std::nullopt);
    EXPECT_EQ(store.fixFailure(), std::nullopt);
    EXPECT_TRUE(store.queued().empty());

    // A stopped run is followed by the same reload and checkup as a finished one. Both must be
    // answered before the job centre is idle, so the stop must not reach them.
    const auto reload = engine.last("maintain");
    answerLoad();
    EXPECT_FALSE(reload.cancelled);
    const auto recheck = engine.last("optimize");
    EXPECT_EQ(recheck.args, (Strings { "optimize", "--check" }));
    answerCheck();
    EXPECT_FALSE(engine.last("optimize").cancelled);
    EXPECT_TRUE(jobs.isIdle());

    store.stop(); // nothing in flight
    run();
    EXPECT_TRUE(engine.waiting().empty());
}

TEST_F(MaintenanceStoreTest, NothingStartsWhileAnotherJobHoldsTheCentre)
{
    loadAndCheck();
    const auto selected = store.selection();
    // An empty list is refused even though the job centre is free.
    EXPECT_FALSE(store.fix({}));

    // The scan's place is taken directly at the job centre, with no scan running. It has to be
    // given back before the administrator task below can start.
    ASSERT_TRUE(jobs.tryStart(JobCenter::Job::Scan));
    EXPECT_FALSE(store.fix({ "thumbnails" }));
    EXPECT_FALSE(store.runAdministratorTask("dns"));
    jobs.finish(JobCenter::Job::Scan);

    ASSERT_TRUE(store.runAdministratorTask("dns"));
    EXPECT_FALSE(store.fix({ "thumbnails" })) << "an administrator task runs";
    // A refused fix changes nothing: its ids stay selected and none are queued.
    EXPECT_EQ(store.selection(), selected);
    EXPECT_TRUE(store.queued().empty());
    EXPECT_EQ(engine.count("optimize"), 1u) << "only the checkup";
}

// ---- administrator tasks -----------------------------------------------------------------------

TEST_F(MaintenanceStoreTest, AdministratorTaskOutcomes)
{
    // The helper hands back the engine's answer as text, which the store has to parse, so the
    // cases can also give it text that is no answer at all.
    const std::string answered = test::engineLine("maintain-run.json").dump();
    struct Case
    {
        const char *what;
        HelperRunResult result;
        std::optional<std::string> note;
        bool lastRun;
    };
    // A last run needs results under a status the store reads; failed is one of them. Dismissing
    // the password dialog leaves no note, since the person chose it. Text that can't be parsed, a
    // newer schema and an unread status share one sentence, while an error from the engine is
    // shown in its own words. The newline after the first answer does no harm.
    const Case cases[] = {
        { "done", HelperRunResult::answered(answered + "\n"), std::nullopt, true },
        { "failed with its outcomes", HelperRunResult::answered(withStatus(json::parse(answered), "failed").dump()),
          std::nullopt, true },
        { "password dialog dismissed", HelperRunResult::dismissed(), std::nullopt, false },
        { "busy", HelperRunResult::failed(HelperRunError::of(HelperRunError::Kind::busy)),
          "Another administrator task is running.", false },
        { "older helper", HelperRunResult::failed(HelperRunError::of(HelperRunError::Kind::versionMismatch)),
          "The helper is restarting after an update. Try again in a minute.", false },
        { "not an answer", HelperRunResult::answered("Segmentation fault"), "The helper didn’t answer. Try again.",
          false },
        { "newer schema", HelperRunResult::answered(test::with(json::parse(answered), "/schema_version", 6).dump()),
          "The helper didn’t answer. Try again.", false },
        { "failed without results",
          HelperRunResult::answered(test::ScriptedEngine::line("maintain", "failed", "resolvectl is missing.").dump()),
          "resolvectl is missing.", false },
        { "complete is not read", HelperRunResult::answered(withStatus(json::parse(answered), "complete").dump()),
          "The helper didn’t answer. Try again.", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto loads = engine.count("maintain");
        // No list has been loaded when the first case runs, and the task starts all the same:
        // knowing the tasks is not a condition for running one.
        ASSERT_TRUE(store.runAdministratorTask("dns"));
        EXPECT_EQ(store.running(), IdSet { "dns" });
        EXPECT_EQ(jobs.running(), JobCenter::Job::Maintenance);
        // One in every case, because answerRun takes the answered run off the helper's list. The
        // run is there without run(), so an enabled helper is asked within the call itself.
        ASSERT_EQ(helper.runs.size(), 1u);
        EXPECT_EQ(helper.runs.front().first, *PrivilegedHelper::task("dns"));
        helper.answerRun(c.result);
        run();
        // Only an outcome with results is followed by a reload. After the others the job centre is
        // free at once.
        if (c.lastRun) {
            ASSERT_EQ(engine.count("maintain"), loads + 1) << "the task list is reloaded";
            EXPECT_TRUE(jobs.running()) << "held through the reload";
            answerLoad();
        }
        EXPECT_EQ(engine.count("maintain"), c.lastRun ? loads + 1 : loads);
        EXPECT_EQ(engine.count("optimize"), 0u) << "no checkup again when none was shown";
        EXPECT_EQ(store.lastRun().has_value(), c.lastRun);
        const auto note = store.adminNotes().find("dns");
        EXPECT_EQ(note == store.adminNotes().end() ? std::nullopt : std::optional(note->second), c.note);
        EXPECT_TRUE(store.running().empty());
        EXPECT_TRUE(jobs.isIdle());
        EXPECT_FALSE(store.isRunning());
    }
    EXPECT_EQ(store.lastRun(), std::nullopt) << "a new run clears the last outcome";
}

// A task whose tools are not installed would change nothing: it is not run, so nobody is asked for a
// password (neither to add the helper nor to run it), and its note says why.
TEST_F(MaintenanceStoreTest, ATaskWithoutItsToolsIsNotRunAndSaysWhy)
{
    // Task 0 of the fixture is dns. The list is changed before load(), because answerLoad gives
    // the store whatever taskList holds at that time.
    taskList = test::with(taskList, "/results/tasks/0/missing_tools", json::Json::array({ "resolvectl" }));
    store.load();
    answerLoad();
    // Both ways to a password: an enabled helper would be asked to run the task, and one not
    // registered would first have to be added. The missing tool must stop the task before either.
    for (const HelperStatus status : { HelperStatus::enabled, HelperStatus::notRegistered }) {
        helper.currentStatus = status;
        EXPECT_FALSE(store.runAdministratorTask("dns"));
        EXPECT_EQ(store.adminNotes().at("dns"), "resolvectl is not installed, so this task can’t run.");
        EXPECT_TRUE(helper.runs.empty());
        EXPECT_TRUE(helper.registrations.empty());
        EXPECT_TRUE(jobs.isIdle());
    }
    // The helper is still not registered here, so true means the request was accepted, not that
    // the task is already running.
    EXPECT_TRUE(store.runAdministratorTask("icon-cache")) << "its tools are there";
}

TEST_F(MaintenanceStoreTest, AnAdministratorTaskChecksAgainOnlyWhenACheckupIsShown)
{
    loadAndCheck();
    ASSERT_TRUE(store.runAdministratorTask("icon-cache"));
    // No run() is needed here, since answerLoad begins with one and the reload's request is out by
    // then.
    helper.answerRun(HelperRunResult::answered(test::engineLine("maintain-run.json").dump()));
    answerLoad();
    // One checkup from loadAndCheck and one after the task. The job centre is given back only when
    // the second is answered.
    EXPECT_EQ(engine.count("optimize"), 2u);
    EXPECT_TRUE(jobs.running()) << "held through the new checkup";
    answerCheck();
    EXPECT_TRUE(jobs.isIdle());
}

TEST_F(MaintenanceStoreTest, TheHelperIsAddedWhenItIsNotThereAndItsStatusIsReadAtEveryStep)
{
    store.check();
    answerCheck();
    EXPECT_FALSE(store.runAdministratorTask("fonts")) << "not one of the helper's tasks";
    EXPECT_FALSE(store.runAdministratorTask("thumbnails"));
    EXPECT_TRUE(helper.registrations.empty());

    // A note from an earlier run.
    ASSERT_TRUE(store.runAdministratorTask("dns"));
    helper.answerRun(HelperRunResult::failed(HelperRunError::of(HelperRunError::Kind::busy)));
    run();

    // Without an installed app the helper cannot be used: only the status changes, the note stays.
    helper.currentStatus = HelperStatus::unsupported;
    EXPECT_FALSE(store.runAdministratorTask("dns"));
    EXPECT_EQ(store.helperStatus(), HelperStatus::unsupported);
    EXPECT_EQ(store.adminNotes().at("dns"), "Another administrator task is running.");
    EXPECT_TRUE(helper.runs.empty());

    // Not added yet, and the system refuses to add it.
    helper.currentStatus = HelperStatus::notRegistered;
    // Accepted although the helper can't run anything yet: the request waits for the registration.
    // Until that is answered, spotlight is refused too, though it is one of the helper's tasks.
    ASSERT_TRUE(store.runAdministratorTask("dns"));
    EXPECT_EQ(store.adminNotes().count("dns"), 0u) << "a new request clears the task's note";
    ASSERT_EQ(helper.registrations.size(), 1u);
    EXPECT_FALSE(store.runAdministratorTask("spotlight")) << "one request waits for the helper at a time";
    const int reads = helper.statusReads;
    // The registration's answer is a text when the system refuses, and nullopt when the helper was
    // added. The text ends up in the task's note, and no run follows.
    helper.registrations.front()("pkexec systemctl enable --now disk-sorvik-helper.socket");
    run();
    EXPECT_EQ(store.adminNotes().at("dns"),
              "The system didn’t add the helper: pkexec systemctl enable --now disk-sorvik-helper.socket");
    EXPECT_GT(helper.statusReads, reads) << "the status is read again";
    EXPECT_TRUE(helper.runs.empty());
    EXPECT_TRUE(jobs.isIdle());

    // Added: the run follows at once.
    ASSERT_TRUE(store.runAdministratorTask("dns"));
    // Set before the registration is answered, because the store reads the status again at that
    // moment and runs the task only if the helper can now be used. The test doesn't ask for the
    // task a second time.
    helper.currentStatus = HelperStatus::enabled;
    helper.registrations.back()(std::nullopt);
    run();
    EXPECT_EQ(store.helperStatus(), HelperStatus::enabled);
    ASSERT_EQ(helper.runs.size(), 1u);
    EXPECT_EQ(store.running(), IdSet { "dns" });
    helper.answerRun(HelperRunResult::dismissed());
    run();
    EXPECT_TRUE(jobs.isIdle());
    EXPECT_EQ(store.adminNotes().count("dns"), 0u);
}

TEST_F(MaintenanceStoreTest, RemovingTheHelperReportsARefusal)
{
    store.removeHelper();
    // The status is set before the answer, as the store reads it when the answer comes. A refused
    // removal leaves the helper enabled and the refusal shown.
    helper.currentStatus = HelperStatus::enabled;
    helper.removals.front()("pkexec systemctl disable --now disk-sorvik-helper.socket");
    EXPECT_EQ(store.helperFailure(),
              "The system didn’t remove the helper: pkexec systemctl disable --now disk-sorvik-helper.socket");
    EXPECT_EQ(store.helperStatus(), HelperStatus::enabled);

    store.removeHelper();
    helper.currentStatus = HelperStatus::notRegistered;
    // The removal that succeeds also clears the refusal left by the one before. back() is the
    // newer of the two requests.
    helper.removals.back()(std::nullopt);
    EXPECT_EQ(store.helperFailure(), std::nullopt);
    EXPECT_EQ(store.helperStatus(), HelperStatus::notRegistered);
}

// A plain TEST, because the fixture's store has one fixed engine path and these cases need
// several.
TEST(MaintenanceStoreTerminalCommand, OnlyForTheHelpersOwnTasksWithTheEnginesFullPath)
{
    struct Case
    {
        std::string engine;
        std::string task;
        std::optional<std::string> command;
    };
    // A path with a space or an apostrophe is put in single quotes, and an apostrophe inside
    // closes the quotes, is escaped and opens them again: Sorvik's becomes Sorvik'\''s. The task
    // is not quoted but must be one of the helper's own ids, so "dns; rm -rf ~" gives no command.
    // Neither does an empty engine path.
    const Case cases[] = {
        { "/usr/libexec/disk-sorvik/sorvik", "dns", "sudo /usr/libexec/disk-sorvik/sorvik maintain dns" },
        { "/usr/libexec/disk-sorvik/sorvik", "icon-cache", "sudo /usr/libexec/disk-sorvik/sorvik maintain icon-cache" },
        { "/usr/libexec/disk-sorvik/sorvik", "fonts", std::nullopt },
        { "/usr/libexec/disk-sorvik/sorvik", "dns; rm -rf ~", std::nullopt },
        { "/opt/Disk Sorvik's/libexec/disk-sorvik/sorvik", "spotlight",
          "sudo '/opt/Disk Sorvik'\\''s/libexec/disk-sorvik/sorvik' maintain spotlight" },
        { "", "dns", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.engine + " " + c.task);
        test::MaintenanceRig rig;
        // A second store on the rig's parts, differing from the rig's own only in the engine path.
        MaintenanceStore store { rig.engine.client(), rig.scan, rig.helper, rig.executor, rig.clock, c.engine };
        EXPECT_EQ(store.terminalCommand(c.task), c.command);
    }
}
