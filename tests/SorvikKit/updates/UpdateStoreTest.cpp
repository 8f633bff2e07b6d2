/*
 * Drives the update store from check to offer, download, verification and restart, with a scripted
 * engine, a fake clock and an executor that runs only when told to. A test scripts or sends an
 * answer, calls the store and then runs the executor, and only after that looks at the state, the
 * note or the job. The settings hold what must outlast a launch: the switch for automatic checks
 * and the last failure already told. An install takes the job center's slot, which other tasks
 * compete for, and gives it back unless the app is about to quit.
 */
#include "SorvikKit/updates/UpdateStore.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tests/SorvikKit/EngineFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScriptedEngine.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

constexpr int kPid = 4242;
// The 4242 is kPid as text. The two must change together, since the store is given the number and
// the engine must receive it as this argument.
const std::vector<std::string> kInstall { "update", "--yes", "--wait-for", "4242", "--progress" };

// The code picks the outcome and the message is the text that may be shown, so a case can vary
// them separately.
json::Json failedWith(const std::string &code, const std::string &message)
{
    auto line = test::ScriptedEngine::line("update", "failed");
    line["errors"] = json::Json::array({ { { "code", code }, { "message", message } } });
    return line;
}

// What the engine remembers from an earlier check goes under latest_known, and without latest that
// key is left out altogether.
json::Json versionAnswer(const std::string &version, std::optional<std::pair<std::string, std::uint64_t>> latest)
{
    auto line = test::ScriptedEngine::line("version", "ok");
    line["results"] = { { "version", version } };
    if (latest)
        line["results"]["latest_known"] = { { "version", latest->first }, { "checked_at_ms", latest->second } };
    return line;
}

// The check time is always there because an answer that is not ready ends in UpToDate with that
// time. The version may be missing, and the store then names the version it had offered.
json::Json installAnswer(bool ready, std::optional<std::string> version = {})
{
    auto line = test::ScriptedEngine::line("update", "ok");
    line["results"] = { { "ready", ready }, { "checked_at_ms", 1'765'900'000'000 } };
    if (version)
        line["results"]["version"] = *version;
    return line;
}

SystemTime fromMs(std::uint64_t ms)
{
    return SystemTime(std::chrono::milliseconds(ms));
}

// The store over a scripted engine, on a manual executor and a fake clock.
struct Updates
{
    explicit Updates(PropertyDictionary preferences = {})
        : settings(std::move(preferences))
    { }

    // Answers reach the store only while the executor runs, so each step of a test is followed by
    // this call before its outcome is checked.
    void run() { executor.runUntilIdle(); }
    // An offered update, from the user's check.
    void offer()
    {
        engine.scriptOnce("update", test::engineLine("update-check.json"));
        store.checkNow();
        run();
        // A failed ASSERT leaves only this helper, and the calling test goes on without an offer.
        ASSERT_TRUE(std::holds_alternative<UpdateState::Available>(store.state().value));
    }

    // Members are initialized from top to bottom. The engine needs the executor, and the store
    // needs nearly everything above it, so the store stays last and is also destroyed first.
    test::ManualExecutor executor;
    test::ScriptedEngine engine { executor };
    test::FakeClock clock;
    MemorySettingsStore settings;
    JobCenter jobs;
    int terminations = 0;
    UpdateStore store { engine.client(), jobs, settings, kPid, [this] { ++terminations; }, clock, executor };
};

UpdateInfo offeredUpdate()
{
    return json::decode<UpdateInfo>(test::engineResults("update-check.json"));
}

} // namespace

TEST(UpdateStore, UsersCheckEndsInTheStateOfEachAnswer)
{
    struct Case
    {
        const char *name;
        json::Json answer;
        UpdateState state;
        std::optional<std::string> server;
    };
    const auto info = offeredUpdate();
    // Only the availability differs from the offered case, so the server is still reported and the
    // check time comes from the same fixture.
    auto notAvailable = test::with(test::engineLine("update-check.json"), "/results/available", false);
    // The wording of a failure depends on the answer. An unreachable server gets the store's own
    // sentence instead of the engine's "timed out", another error shows the engine's message, and
    // a failure without errors falls back to a general sentence.
    const Case cases[] = {
        { "available", test::engineLine("update-check.json"), { UpdateState::Available { info } }, info.server },
        { "up to date", notAvailable, { UpdateState::UpToDate { fromMs(1'765'862'400'500) } }, info.server },
        // This build is updated by the package manager: the engine says so, and that is all we show.
        { "unsigned build",
          test::engineLine("update-check-unsigned.json"),
          { UpdateState::Failed { "Updates are off in this build." } },
          std::nullopt },
        { "unreachable",
          failedWith("update_unreachable", "timed out"),
          { UpdateState::Failed { "Couldn\u2019t reach disksorvik.qetra.com" } },
          std::nullopt },
        { "other error",
          failedWith("update_broken", "The update server answered nonsense."),
          { UpdateState::Failed { "The update server answered nonsense." } },
          std::nullopt },
        { "no error named",
          test::ScriptedEngine::line("update", "failed"),
          { UpdateState::Failed { "The update check failed." } },
          std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Updates updates;
        updates.engine.scriptOnce("update", c.answer);
        updates.store.checkNow();
        // Checking is set within the call itself, before the executor has run anything, so the
        // user sees a reaction at once.
        EXPECT_EQ(updates.store.state(), UpdateState { UpdateState::Checking {} });
        updates.run();
        EXPECT_EQ(updates.engine.last("update").args, (std::vector<std::string> { "update", "--check" }));
        EXPECT_EQ(updates.store.state(), c.state);
        EXPECT_EQ(updates.store.server(), c.server);
    }
}

TEST(UpdateStore, CheckThatCannotBeReadFailsInTheEnginesWords)
{
    Updates updates;
    // An offer without its latest version cannot be decoded, and it must end as a failure rather
    // than as an offer that names no version.
    updates.engine.scriptOnce("update", test::without(test::engineLine("update-check.json"), "/results/latest"));
    updates.store.checkNow();
    updates.run();
    ASSERT_TRUE(std::holds_alternative<UpdateState::Failed>(updates.store.state().value));

    // The engine stopping under a check fails it too, and a new check can be started.
    updates.store.checkNow();
    updates.run();
    // No answer was scripted for this second check, so it is still open when the engine goes down.
    // The exit code 3 turns up in the message.
    updates.engine.crash(3);
    updates.run();
    EXPECT_EQ(updates.store.state(), (UpdateState { UpdateState::Failed { "The engine stopped (exit 3)." } }));
}

TEST(UpdateStore, AutomaticCheckNeverShowsAFailure)
{
    Updates updates({ { std::string(UpdateStore::kAutomaticKey), true } });
    // The same answer ends in Failed when the user asked for the check. Here the state from before
    // the check comes back and no note is left.
    updates.engine.scriptOnce("update", test::engineLine("update-check-unsigned.json"));
    // No check time is known at this point, and that counts as due, as the one request below
    // shows.
    updates.store.checkIfDue(updates.clock.now());
    updates.run();
    ASSERT_EQ(updates.engine.count("update"), 1u);
    EXPECT_EQ(updates.store.state(), UpdateState {}); // back where it was: not checked yet
    EXPECT_EQ(updates.store.note(), std::nullopt);
}

TEST(UpdateStore, AutomaticChecksArePersistedAndTurningThemOnChecksNothing)
{
    Updates updates;
    EXPECT_FALSE(updates.store.automaticChecks()); // absent reads as off
    updates.store.setAutomaticChecks(true);
    updates.run();
    EXPECT_EQ(updates.settings.value(UpdateStore::kAutomaticKey), PropertyValue(true));
    EXPECT_TRUE(updates.engine.requests().empty());
    // A second store over the same settings plays the next launch. Reading true there proves that
    // the switch was written and not merely kept in the first store. Its terminate callback can be
    // empty because nothing is installed.
    UpdateStore nextLaunch(updates.engine.client(), updates.jobs, updates.settings, kPid, {}, updates.clock,
                           updates.executor);
    EXPECT_TRUE(nextLaunch.automaticChecks());
}

TEST(UpdateStore, AutomaticCheckIsDueOnlyOnceADayHasPassed)
{
    constexpr std::uint64_t checkedAt = 1'765'800'000'000;
    struct Case
    {
        const char *name;
        bool automatic;
        std::chrono::seconds sinceCheck;
        bool checks;
    };
    // The limit is strict: 86,400 seconds is one day and not enough, while 86,401 is. A check time
    // 60 seconds ahead of the clock gives a negative age, so a clock that was set back starts no
    // check.
    const Case cases[] = {
        { "off", false, 200'000s, false },
        { "a day exactly", true, 86'400s, false },
        { "a day and a second", true, 86'401s, true },
        { "checked in the future", true, -60s, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Updates updates({ { std::string(UpdateStore::kAutomaticKey), c.automatic } });
        updates.engine.scriptOnce("version", versionAnswer("1.4.0", std::pair { std::string("1.4.0"), checkedAt }));
        // With the clock at the time of the check, its age is zero while load() runs. Any update
        // request counted below therefore comes from checkIfDue().
        updates.clock.set(fromMs(checkedAt));
        // The remembered version equals the running one, so load() ends in UpToDate and no offer
        // stands in the way of the automatic check.
        updates.store.load();
        updates.run();
        ASSERT_EQ(updates.store.state(), (UpdateState { UpdateState::UpToDate { fromMs(checkedAt) } }));
        updates.store.checkIfDue(fromMs(checkedAt) + c.sinceCheck);
        updates.run();
        EXPECT_EQ(updates.engine.count("update"), c.checks ? 1u : 0u);
    }
}

TEST(UpdateStore, AutomaticCheckWaitsWhileAnUpdateIsOffered)
{
    Updates updates({ { std::string(UpdateStore::kAutomaticKey), true } });
    updates.offer();
    // Two days are well past the limit, so only the open offer can hold the check back. The one
    // request counted is the check made by offer().
    updates.store.checkIfDue(updates.clock.now() + 48h);
    updates.run();
    EXPECT_EQ(updates.engine.count("update"), 1u);
}

TEST(UpdateStore, LoadOffersANewerRememberedVersionAndAnnouncesAFailedUpdateOnce)
{
    Updates updates;
    // Versions compare part by part as numbers: 10 is greater than 9, so 1.10 is newer than 1.9.
    // Compared as text, 1.10 would come first and nothing would be offered.
    updates.engine.scriptOnce("version", versionAnswer("1.9", std::pair { std::string("1.10"), 1'765'800'000'000 }));
    updates.store.load();
    updates.run();
    const auto *offered = std::get_if<UpdateState::Available>(&updates.store.state().value);
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->info.latest, "1.10");
    EXPECT_EQ(updates.engine.count("update"), 0u); // automatic checks are off

    // The fixture remembers an update that did not finish: told at the first launch only.
    Updates first;
    first.engine.scriptOnce("version", test::engineLine("version.json"));
    first.store.load();
    first.run();
    EXPECT_EQ(first.store.state(), (UpdateState { UpdateState::UpToDate { fromMs(1'765'800'000'000) } }));
    EXPECT_EQ(first.store.note(),
              "Update to 1.4.0 didn\u2019t finish: This copy was installed by the package "
              "manager; update it there.");
    // Only the failure key is carried over from the first launch. The engine gives the same answer
    // again, so the missing note is due to that key alone.
    Updates second({ { std::string(UpdateStore::kLastSeenFailureKey),
                       first.settings.value(UpdateStore::kLastSeenFailureKey).value() } });
    second.engine.scriptOnce("version", test::engineLine("version.json"));
    second.store.load();
    second.run();
    EXPECT_EQ(second.store.note(), std::nullopt);

    // An unreadable answer is no record at all.
    Updates unreadable;
    unreadable.engine.scriptOnce("version", test::ScriptedEngine::line("version", "failed", "boom"));
    unreadable.store.load();
    unreadable.run();
    EXPECT_EQ(unreadable.store.state(), UpdateState {});
}

TEST(UpdateStore, InstallingWhileAnotherJobRunsOnlyLeavesANote)
{
    Updates updates;
    updates.offer();
    // The scan takes the slot that the install needs. The offer has to survive the refusal so that
    // the user can install once the scan is done.
    ASSERT_TRUE(updates.jobs.tryStart(JobCenter::Job::Scan));
    updates.store.install();
    updates.run();
    EXPECT_EQ(updates.store.note(), "Finish the running task first.");
    EXPECT_TRUE(std::holds_alternative<UpdateState::Available>(updates.store.state().value));
    EXPECT_EQ(updates.engine.count("update"), 1u); // the check only
}

TEST(UpdateStore, InstallFollowsTheProgressAndEndsByItsAnswer)
{
    Updates updates;
    updates.offer();
    updates.store.install();
    updates.run();
    EXPECT_EQ(updates.jobs.running(), JobCenter::Job::Update);
    const auto request = updates.engine.last("update");
    EXPECT_EQ(request.args, kInstall);
    // Both numbers start at 0, and a total of 0 stands for a size not known yet: the next event
    // brings 50 bytes without a total and gives 50 of 0.
    EXPECT_EQ(updates.store.state(), (UpdateState { UpdateState::Downloading { 0, 0 } }));

    updates.engine.progress(request, { { "phase", "downloading" }, { "bytes_done", 50 } });
    updates.run();
    EXPECT_EQ(updates.store.state(), (UpdateState { UpdateState::Downloading { 50, 0 } }));
    updates.engine.progress(request, { { "phase", "downloading" }, { "bytes_done", 50 }, { "bytes_total", 200 } });
    updates.run();
    EXPECT_EQ(updates.store.state(), (UpdateState { UpdateState::Downloading { 50, 200 } }));
    // Both events are queued before a single run, so the store gets the late download event right
    // after it has moved on to verifying.
    updates.engine.progress(request, { { "phase", "verifying" } });
    updates.engine.progress(request, { { "phase", "downloading" }, { "bytes_done", 60 } });
    updates.run();
    EXPECT_EQ(updates.store.state(),
              UpdateState { UpdateState::Verifying {} }); // a late download event changes nothing

    updates.engine.answer(request, installAnswer(true, "1.10.0"));
    updates.run();
    EXPECT_EQ(updates.store.state(), (UpdateState { UpdateState::ReadyToRestart { "1.10.0" } }));
    EXPECT_EQ(updates.terminations, 1);
    // The app quits with the job still taken: nothing else may start meanwhile.
    EXPECT_EQ(updates.jobs.running(), JobCenter::Job::Update);
}

TEST(UpdateStore, InstallOutcomes)
{
    struct Case
    {
        const char *name;
        json::Json answer;
        std::function<void(const Updates &)> check;
    };
    const auto info = offeredUpdate();
    // An install that is refused for permissions or because the engine is busy keeps the offer, so
    // nothing has to be checked again to see it. Other errors replace the offer with Failed.
    const Case cases[] = {
        { "not ready", installAnswer(false),
          [](const Updates &u) {
              EXPECT_EQ(u.store.state(), (UpdateState { UpdateState::UpToDate { fromMs(1'765'900'000'000) } }));
          } },
        { "ready without a version", installAnswer(true),
          [&info](const Updates &u) {
              EXPECT_EQ(u.store.state(), (UpdateState { UpdateState::ReadyToRestart { info.latest } }));
          } },
        { "not writable", failedWith("update_not_writable", "The app's folder is not writable."),
          [&info](const Updates &u) {
              EXPECT_EQ(u.store.state(), (UpdateState { UpdateState::Available { info } }));
              EXPECT_EQ(u.store.installBlocked(), "The app's folder is not writable.");
          } },
        { "engine busy", failedWith("busy", "Another task runs."),
          [&info](const Updates &u) {
              EXPECT_EQ(u.store.state(), (UpdateState { UpdateState::Available { info } }));
              EXPECT_EQ(u.store.note(), "Finish the running task first.");
          } },
        { "failed", failedWith("update_corrupt", "The download was damaged."),
          [](const Updates &u) {
              EXPECT_EQ(u.store.state(), (UpdateState { UpdateState::Failed { "The download was damaged." } }));
          } },
        { "unsigned build", test::engineLine("update-check-unsigned.json"),
          [](const Updates &u) {
              EXPECT_EQ(u.store.state(), (UpdateState { UpdateState::Failed { "Updates are off in this build." } }));
          } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Updates updates;
        updates.offer();
        updates.store.install();
        updates.run();
        // offer() used up its one scripted answer, so the install request is still open and is
        // answered by hand here.
        updates.engine.answer(updates.engine.last("update"), c.answer);
        updates.run();
        c.check(updates);
        // Only an install that is ready for the restart keeps the job. Every other outcome must
        // free it, or no other task could start until the app is restarted.
        const bool ready = std::holds_alternative<UpdateState::ReadyToRestart>(updates.store.state().value);
        EXPECT_EQ(updates.jobs.isIdle(), !ready);
    }
}

TEST(UpdateStore, BlockedInstallStaysBlockedUntilTheUserChecksAgain)
{
    Updates updates;
    updates.offer();
    updates.store.install();
    updates.run();
    updates.engine.answer(updates.engine.last("update"), failedWith("update_not_permitted", "Not permitted."));
    updates.run();
    // The refusal is remembered, so this second call sends nothing and the count stays at 2. Only
    // a new check by the user clears it.
    updates.store.install();
    updates.run();
    EXPECT_EQ(updates.engine.count("update"), 2u); // the check and the one install
    updates.engine.scriptOnce("update", test::engineLine("update-check.json"));
    updates.store.checkNow();
    updates.run();
    EXPECT_EQ(updates.store.installBlocked(), std::nullopt);
}

TEST(UpdateStore, CancelStopsOnlyARunningDownload)
{
    Updates updates;
    updates.offer();
    updates.store.cancelInstall(); // nothing runs: nothing to stop
    updates.run();
    EXPECT_TRUE(std::holds_alternative<UpdateState::Available>(updates.store.state().value));

    updates.store.install();
    updates.run();
    updates.store.cancelInstall();
    updates.run();
    const auto request = updates.engine.last("update");
    EXPECT_TRUE(request.cancelled);
    // The engine closes the cancelled request with a status of its own. That is not a failure: the
    // offer comes back as it was, and the job is free for other tasks.
    updates.engine.finish(request, "cancelled");
    updates.run();
    EXPECT_EQ(updates.store.state(), (UpdateState { UpdateState::Available { offeredUpdate() } }));
    EXPECT_TRUE(updates.jobs.isIdle());
}
