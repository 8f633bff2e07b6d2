// The cleanup store against a scripted engine: what each deletion sends and publishes, the job centre
// around every run, refusals, stopping, the multi-step runs (reviewed clean, findings, uninstall) and
// their failures, and the progress each run shows.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/SorvikKit/SavedAnswers.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScriptedEngine.h"
#include "tests/support/TempDir.h"

#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/records/SelectionFile.h"
#include "shared/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sorvik;
using Args = std::vector<std::string>;
using Kind = CleanupStore::Kind;
using Job = JobCenter::Job;
using test::kGimp;
using test::kNpm;
using test::kPip;
using test::ScriptedEngine;

namespace {

const std::string kCopy = "/home/ana/Videos/holiday-2024-copy.mp4";
// A name that begins with dashes and has a space and non-ASCII letters, to show that the list file
// carries paths unchanged.
const std::string kOdd = "/home/ana/Música/--yes ünïcode.mp3";
const std::string kTrashed = "/home/ana/.local/share/Trash/files/old-notes.txt";
const std::string kGimpConfig = "/home/ann/.config/GIMP";
const Args kDriveScope = { "--scope", "drive" };

// Expected results are decoded from the same fixtures the engine answers with, so a changed
// fixture moves both sides of a comparison together.
CleanupResult resultOf(const json::Json &line)
{
    return json::decode<Results<CleanupResult>>(line).results;
}

CleanupResult resultOf(const char *fixture)
{
    return resultOf(test::engineLine(fixture));
}

// Uninstall answers have a result type of their own; cleanupResult() turns one into the form that
// CleanupState holds.
UninstallResult uninstallOf(const json::Json &line)
{
    return json::decode<Results<UninstallResult>>(line).results;
}

// Replaces the status and leaves the results in place, which gives answers such as a cancelled run
// that still reports what it deleted.
json::Json withStatus(const char *fixture, const char *status)
{
    return test::with(test::engineLine(fixture), "/status", status);
}

// The uninstall answer with every item skipped: nothing was removed.
json::Json nothingRemoved()
{
    // The status and the totals stay as in the fixture, so the item outcomes alone say that
    // nothing was removed.
    auto line = test::engineLine("uninstall.json");
    for (auto &item : line["results"]["items"])
        item["outcome"] = { { "result", "skipped" }, { "reason", "in_use" } };
    return line;
}

// The total is fixed at 10, and the done count doubles as a label by which the tests recognise an
// event.
json::Json event(const char *phase, std::uint64_t done)
{
    return { { "phase", phase }, { "items_done", done }, { "items_total", 10 } };
}

// One store with its engine, scan store and job centre; lists go to a folder of the rig's own (or to
// listFolder when given).
struct Rig
{
    // The store gets the scan store but not the job centre; the two share one because scan was
    // built with jobs. The signal handler then records each change, with nullopt standing for a
    // release.
    explicit Rig(std::optional<std::filesystem::path> listFolder = {})
        : store(engine.client(), scan, executor, listFolder.value_or(lists.path()))
    {
        QObject::connect(&jobs, &JobCenter::runningChanged, [this] { jobsSeen.push_back(jobs.running()); });
    }

    // Queued work waits until this call, which lets a test look at the store right after a start
    // and before the first answer.
    void run() { executor.runUntilIdle(); }

    // Every deleting command answers with its fixture.
    void scriptDeletions()
    {
        // These are standing answers, used for as many requests as come. A command without one
        // stays open until the test answers it, which is how other tests hold a run in the middle.
        engine.script("exclude", ScriptedEngine::line("exclude", "ok"));
        engine.script("review", ScriptedEngine::line("review", "ok"));
        engine.script("clean", test::engineLine("clean.json"));
        engine.script("apply", test::engineLine("apply.json"));
        engine.script("empty-trash", test::engineLine("empty-trash.json"));
        engine.script("uninstall", test::engineLine("uninstall.json"));
    }

    // What the store sent (the scan store's `scan` and `report` left out), each list file's path as
    // "<list>" once it was checked to lie in the rig's list folder.
    std::vector<Args> sent() const
    {
        // The name of a list file differs from run to run, so it is swapped for a fixed word to
        // make whole commands comparable. The folder check has to come first, while the real path
        // is still there.
        std::vector<Args> all;
        for (auto args : engine.sentArgs()) {
            if (args.front() == "scan" || args.front() == "report")
                continue;
            if (args.front() == "apply") {
                EXPECT_EQ(std::filesystem::path(args[1]).parent_path(), lists.path());
                args[1] = "<list>";
            }
            all.push_back(std::move(args));
        }
        return all;
    }

    // The first word of each command in sending order, for tests that care about the steps and not
    // their arguments.
    std::vector<std::string> commands() const
    {
        std::vector<std::string> names;
        for (const auto &args : sent())
            names.push_back(args.front());
        return names;
    }

    // A rig starts no scan by itself, so unless a test asks for one, each scan request comes from
    // a finished run.
    std::size_t rescans() const { return engine.count("scan"); }
    bool listsLeft() const { return !std::filesystem::is_empty(lists.path()); }

    // How the job centre went until the rescan, if any, took it (a rescan that fails at once because the
    // engine is gone releases it again).
    std::vector<std::optional<Job>> jobsUntilRescan() const
    {
        // At most three changes matter: claimed, released, taken by the rescan. What the job
        // centre does after that belongs to the rescan. The explicit type lets std::min compare
        // the literal with the unsigned size.
        return { jobsSeen.begin(), jobsSeen.begin() + std::min<std::ptrdiff_t>(3, jobsSeen.size()) };
    }

    // The job centre claimed for the run, released at its end, then taken by the rescan when one starts.
    std::vector<std::optional<Job>> claimedAndReleased(bool rescan) const
    {
        // With a rescan this gives Cleanup, nullopt, Scan; without one it stops after the first
        // two.
        std::vector<std::optional<Job>> expected { Job::Cleanup, std::nullopt };
        if (rescan)
            expected.push_back(Job::Scan);
        return expected;
    }

    // The declaration order is the construction order and matters here: the engine needs the
    // executor, the scan store needs the engine, settings, clock and job centre, and the store
    // needs all of these and the list folder.
    test::ManualExecutor executor;
    ScriptedEngine engine { executor };
    test::FakeClock clock;
    MemorySettingsStore settings;
    JobCenter jobs;
    ScanStore scan { engine.client(), settings, executor, clock, &jobs };
    test::TempDir lists;
    CleanupStore store;
    std::vector<std::optional<Job>> jobsSeen;
};

using Start = std::function<bool(CleanupStore &)>;

} // namespace

TEST(CleanupStore, EachDeletionSendsItsCommandsAndPublishesTheEngineResult)
{
    // The command shared by the runs that hand their paths over in a file. The paths themselves do
    // not appear in it.
    const Args apply = { "apply", "<list>", "--progress", "--scope", "drive" };
    // One way to start a deletion, with the exact commands, the result and the rescan it must lead
    // to.
    struct Case
    {
        const char *name;
        Start start;
        Kind kind;
        std::vector<Args> sent;
        CleanupResult result;
        bool rescans;
    };
    // Paths given directly follow a "--", which ends the options, so a name that begins with
    // dashes is still read as a path. Findings to review refresh the review list before the apply
    // when no safe clean precedes it. The two Trash runs differ from the rest: they name no scope
    // and are not followed by a rescan.
    const Case cases[] = {
        { "reviewed safe clean",
          [](CleanupStore &s) {
              return s.applyReview({ kPip, kNpm }, {}, {});
          },
          Kind::safe,
          { { "clean", "--safe", "--progress", "--scope", "drive", "--", kPip, kNpm } },
          resultOf("clean.json"),
          true },
        { "safe findings",
          [](CleanupStore &s) { return s.cleanFindings(Kind::developer, { kPip }, {}); },
          Kind::developer,
          { { "clean", "--safe", "--progress", "--scope", "drive", "--", kPip } },
          resultOf("clean.json"),
          true },
        { "findings to review",
          [](CleanupStore &s) { return s.cleanFindings(Kind::aiAgents, {}, { kCopy }); },
          Kind::aiAgents,
          { { "review", "--refresh", "--progress", "--scope", "drive" }, apply },
          resultOf("apply.json"),
          true },
        { "leftovers",
          [](CleanupStore &s) { return s.deleteLeftovers({ kCopy }); },
          Kind::leftovers,
          { apply },
          resultOf("apply.json"),
          true },
        { "copies",
          [](CleanupStore &s) { return s.deleteCopies({ kCopy }); },
          Kind::duplicates,
          { apply },
          resultOf("apply.json"),
          true },
        { "large files",
          [](CleanupStore &s) { return s.deleteItems({ kCopy }, Kind::large); },
          Kind::large,
          { apply },
          resultOf("apply.json"),
          true },
        { "search results",
          [](CleanupStore &s) { return s.deleteItems({ kCopy }, Kind::search); },
          Kind::search,
          { apply },
          resultOf("apply.json"),
          true },
        { "chosen Trash items",
          [](CleanupStore &s) { return s.emptyTrash({ kTrashed }); },
          Kind::trash,
          { { "empty-trash", "--yes", "--progress", "--", kTrashed } },
          resultOf("empty-trash.json"),
          false },
        { "the whole Trash",
          [](CleanupStore &s) { return s.emptyWholeTrash(); },
          Kind::trash,
          { { "empty-trash", "--yes", "--progress" } },
          resultOf("empty-trash.json"),
          false },
        { "an app",
          [](CleanupStore &s) {
              return s.uninstall({ { "GIMP", { kGimp, kGimpConfig } } });
          },
          Kind::apps,
          { { "uninstall", "--yes", "--progress", "--scope", "drive", "--", "GIMP", kGimp, kGimpConfig } },
          uninstallOf(test::engineLine("uninstall.json")).cleanupResult(),
          true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.scriptDeletions();
        // The start call itself sets the state and the kind and claims the job centre, before any
        // queued work has run. That closes the gap in which a second start could slip in.
        ASSERT_TRUE(c.start(rig.store));
        EXPECT_EQ(rig.store.state(), CleanupState::running());
        EXPECT_EQ(rig.store.kind(), c.kind);
        EXPECT_EQ(rig.jobs.running(), Job::Cleanup);
        rig.run();
        EXPECT_EQ(rig.sent(), c.sent);
        EXPECT_EQ(rig.store.state(), CleanupState::finished(c.result));
        EXPECT_EQ(rig.jobsUntilRescan(), rig.claimedAndReleased(c.rescans));
        // Exactly one rescan, even for a run that sent several commands.
        EXPECT_EQ(rig.rescans(), c.rescans ? 1u : 0u);
        EXPECT_FALSE(rig.listsLeft());
    }
}

TEST(CleanupStore, TheAnswerDecidesTheOutcomeAndTheListGoesOnEveryEnd)
{
    const auto applied = resultOf("apply.json");
    struct Case
    {
        const char *name;
        // A function instead of a plain answer, because one case stops the engine and sends no
        // answer at all.
        std::function<void(ScriptedEngine &, const ScriptedEngine::Request &)> answer;
        CleanupState state;
    };
    // The returned function is called long after this one has ended, so it holds its own copy of
    // the line. finishWith copies its arguments for the same reason.
    const auto answerWith = [](json::Json line) {
        return [line](ScriptedEngine &engine, const ScriptedEngine::Request &r) {
            engine.answer(r, line);
        };
    };
    const auto finishWith = [](const char *status, std::optional<std::string> message = {}) {
        return [=](ScriptedEngine &engine, const ScriptedEngine::Request &r) {
            engine.finish(r, status, message);
        };
    };
    // A readable result outweighs the status: partial and cancelled both end as finished when they
    // carry one. Without it, cancelled goes back to idle, and everything else fails with the
    // engine's message or, if there is none, with the general text. An ok whose results are the
    // number 5 fails as well.
    const Case cases[] = {
        { "ok", answerWith(test::engineLine("apply.json")), CleanupState::finished(applied) },
        { "partial with a result", answerWith(withStatus("apply.json", "partial")), CleanupState::finished(applied) },
        { "cancelled with a result", answerWith(withStatus("apply.json", "cancelled")),
          CleanupState::finished(applied) },
        { "cancelled without a result", finishWith("cancelled"), CleanupState::idle() },
        { "failed without an error", finishWith("failed"), CleanupState::failed("The cleanup failed.") },
        { "failed with an error", finishWith("failed", "No saved scan holds these paths."),
          CleanupState::failed("No saved scan holds these paths.") },
        { "not found", finishWith("not_found", "Nothing to delete."), CleanupState::failed("Nothing to delete.") },
        { "ok without a readable result", answerWith(test::with(test::engineLine("apply.json"), "/results", 5)),
          CleanupState::failed("The cleanup failed.") },
        { "the engine stopped", [](ScriptedEngine &engine, const ScriptedEngine::Request &) { engine.crash(3); },
          CleanupState::failed("The engine stopped (exit 3).") },
    };
    const Args paths = { kCopy, kOdd, kPip };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.store.deleteItems(paths, Kind::large));
        // No answer is scripted for apply, so the queue empties with the request still open and
        // the list file still on disk, where the next check reads it.
        rig.run();
        // The engine reads exactly the paths handed over, in their order.
        const auto request = rig.engine.last("apply");
        EXPECT_EQ(test::readFile(request.args[1]), SelectionFile::contents(paths));
        c.answer(rig.engine, request);
        rig.run();
        EXPECT_EQ(rig.store.state(), c.state);
        // A finished state means a result was read, and just those ends are followed by a rescan.
        const bool decoded = c.state.is == CleanupState::Case::finished;
        EXPECT_EQ(rig.jobsUntilRescan(), rig.claimedAndReleased(decoded));
        // The list goes even when the engine stopped without answering, so no end of a run leaves
        // the chosen paths behind on disk.
        EXPECT_FALSE(std::filesystem::exists(request.args[1]));
    }
}

TEST(CleanupStore, NothingStartsWithoutArgumentsOrWhileAnotherLongJobRuns)
{
    // Each of these would start on an idle store. They are tried first against other jobs and then
    // against a running deletion.
    const Start starts[] = {
        [](CleanupStore &s) { return s.applyReview({ kPip }, {}, {}); },
        [](CleanupStore &s) { return s.cleanFindings(Kind::developer, { kPip }, { kCopy }); },
        [](CleanupStore &s) { return s.deleteLeftovers({ kCopy }); },
        [](CleanupStore &s) { return s.deleteCopies({ kCopy }); },
        [](CleanupStore &s) { return s.deleteItems({ kCopy }, Kind::large); },
        [](CleanupStore &s) { return s.emptyTrash({ kTrashed }); },
        [](CleanupStore &s) { return s.emptyWholeTrash(); },
        [](CleanupStore &s) {
            return s.uninstall({ { "GIMP", { kGimp } } });
        },
    };
    // The last entry has one app with paths and one without. The whole call is refused, so the
    // first app is not removed on the way to finding the second one empty. Emptying the whole
    // Trash has no counterpart here because it takes no arguments.
    const Start empty[] = {
        [](CleanupStore &s) { return s.applyReview({}, {}, {}); },
        [](CleanupStore &s) { return s.cleanFindings(Kind::developer, {}, {}); },
        [](CleanupStore &s) { return s.deleteLeftovers({}); },
        [](CleanupStore &s) { return s.deleteCopies({}); },
        [](CleanupStore &s) { return s.deleteItems({}, Kind::search); },
        [](CleanupStore &s) { return s.emptyTrash({}); },
        [](CleanupStore &s) { return s.uninstall({}); },
        [](CleanupStore &s) {
            return s.uninstall({ { "GIMP", { kGimp } }, { "Krita", {} } });
        },
    };
    {
        Rig rig;
        for (const auto &start : empty)
            EXPECT_FALSE(start(rig.store));
        rig.run();
        // A refusal happens before anything is sent or claimed, so not even a short claim and
        // release shows up in the record.
        EXPECT_TRUE(rig.engine.requests().empty());
        EXPECT_TRUE(rig.jobsSeen.empty());
        EXPECT_EQ(rig.store.state(), CleanupState::idle());
    }
    for (const Job job : { Job::Scan, Job::Duplicates, Job::Maintenance, Job::Update }) {
        Rig rig;
        ASSERT_TRUE(rig.jobs.tryStart(job));
        for (const auto &start : starts)
            EXPECT_FALSE(start(rig.store));
        rig.run();
        EXPECT_TRUE(rig.engine.requests().empty());
        // The refused start must not release a claim that belongs to the other job.
        EXPECT_EQ(rig.jobs.running(), job);
        EXPECT_EQ(rig.store.state(), CleanupState::idle());
        // Still the initial kind. Setting it before the refusal would relabel the last outcome
        // with a run that did not happen.
        EXPECT_EQ(rig.store.kind(), Kind::safe);
    }
    // A second deletion while one runs: the first keeps its kind, its state and its progress.
    Rig rig;
    // Search is a kind that none of the starts below use, so any one of them overwriting it would
    // be noticed.
    ASSERT_TRUE(rig.store.deleteItems({ kCopy }, Kind::search));
    rig.run();
    // Gives the running deletion a recognisable progress value. A start clears the progress, so a
    // refused one that got that far would wipe this 3.
    rig.engine.progress(rig.engine.last("apply"), event("deleting", 3));
    rig.run();
    for (const auto &start : starts)
        EXPECT_FALSE(start(rig.store));
    rig.run();
    EXPECT_EQ(rig.engine.requests().size(), 1u);
    EXPECT_EQ(rig.store.kind(), Kind::search);
    EXPECT_EQ(rig.store.state(), CleanupState::running());
    ASSERT_TRUE(rig.store.progress().latest());
    EXPECT_EQ(rig.store.progress().latest()->itemsDone, 3u);
}

// Unlike a refusal, this failure sets the kind and the state although the start returns false, so
// there is a reason to show under the right heading.
TEST(CleanupStore, AListThatCannotBeWrittenFailsUnderItsKindWithoutClaimingTheJobCentre)
{
    struct Case
    {
        Start start;
        Kind kind;
        const char *message;
    };
    const Case cases[] = {
        { [](CleanupStore &s) { return s.deleteLeftovers({ kCopy }); }, Kind::leftovers,
          "The list of leftovers to delete couldn’t be saved." },
        { [](CleanupStore &s) { return s.deleteCopies({ kCopy }); }, Kind::duplicates,
          "The list of copies to delete couldn’t be saved." },
        { [](CleanupStore &s) { return s.deleteItems({ kCopy }, Kind::search); }, Kind::search,
          "The list of items to delete couldn’t be saved." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        test::TempDir elsewhere;
        // The folder inside the temporary one was not created, so writing a list there fails.
        Rig rig(elsewhere / "missing");
        EXPECT_FALSE(c.start(rig.store));
        rig.run();
        EXPECT_EQ(rig.store.kind(), c.kind);
        EXPECT_EQ(rig.store.state(), CleanupState::failed(c.message));
        // The list is written before the job centre is claimed. In the other order a failure would
        // have to release the claim again, and two changes would be recorded here.
        EXPECT_TRUE(rig.jobsSeen.empty());
        EXPECT_TRUE(rig.engine.requests().empty());
    }
}

// Stopping is a request to the engine, not an end in itself: the run stays open until the command
// answers, and what it reports by then still counts.
TEST(CleanupStore, StopCancelsTheRequestAndTheRunEndsThroughItsOwnSteps)
{
    const auto gimp = uninstallOf(test::engineLine("uninstall.json"));
    struct Case
    {
        const char *name;
        Start start;
        std::string stoppedIn; // the command running when Stop is pressed
        json::Json answer; // its answer to the cancel
        std::vector<std::string> commands; // everything the run sent
        CleanupState state;
        bool rescans;
    };
    // After a stop no further step is sent, even when the running command answers ok as if it had
    // not been cancelled. What was done still decides the rest: a result is kept and followed by a
    // rescan, and a successful exclusion brings a rescan although the state returns to idle. An
    // uninstall that removed nothing ends as failed, where the Trash without a result ends as
    // idle.
    const Case cases[] = {
        { "selected files",
          [](CleanupStore &s) { return s.deleteItems({ kCopy }, Kind::large); },
          "apply",
          withStatus("apply.json", "cancelled"),
          { "apply" },
          CleanupState::finished(resultOf("apply.json")),
          true },
        { "the Trash",
          [](CleanupStore &s) { return s.emptyWholeTrash(); },
          "empty-trash",
          ScriptedEngine::line("empty-trash", "cancelled"),
          { "empty-trash" },
          CleanupState::idle(),
          false },
        { "safe findings before the others",
          [](CleanupStore &s) { return s.cleanFindings(Kind::developer, { kPip }, { kCopy }); },
          "clean",
          withStatus("clean.json", "cancelled"),
          { "clean" },
          CleanupState::finished(resultOf("clean.json")),
          true },
        { "findings after the safe clean answered",
          [](CleanupStore &s) { return s.cleanFindings(Kind::developer, { kPip }, { kCopy }); },
          "clean",
          test::engineLine("clean.json"),
          { "clean" },
          CleanupState::finished(resultOf("clean.json")),
          true },
        { "exclusions before the clean",
          [](CleanupStore &s) { return s.applyReview({ kPip }, { kNpm }, {}); },
          "exclude",
          ScriptedEngine::line("exclude", "ok"),
          { "exclude" },
          CleanupState::idle(),
          true },
        { "the first of three apps",
          [](CleanupStore &s) {
              return s.uninstall({ { "GIMP", { kGimp } }, { "Krita", { "/a" } }, { "Inkscape", { "/b" } } });
          },
          "uninstall",
          withStatus("uninstall.json", "cancelled"),
          { "uninstall" },
          CleanupState::finished(gimp.cleanupResult()),
          true },
        { "an app that removed nothing yet",
          [](CleanupStore &s) {
              return s.uninstall({ { "GIMP", { kGimp } }, { "Krita", { "/a" } } });
          },
          "uninstall",
          ScriptedEngine::line("uninstall", "cancelled"),
          { "uninstall" },
          CleanupState::failed("No apps were removed."),
          false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(c.start(rig.store));
        // Nothing is scripted, so the run halts at its first command and leaves it open for the
        // stop.
        rig.run();
        rig.store.stop();
        rig.run();
        const auto request = rig.engine.last(c.stoppedIn);
        EXPECT_TRUE(request.cancelled);
        // The engine may have deleted files before it saw the cancel, so the state cannot change
        // until its answer tells how far it got.
        EXPECT_EQ(rig.store.state(), CleanupState::running());
        rig.engine.answer(request, c.answer);
        rig.run();
        // For runs with several steps this shows that the later commands were held back.
        EXPECT_EQ(rig.commands(), c.commands);
        EXPECT_EQ(rig.store.state(), c.state);
        EXPECT_EQ(rig.jobsUntilRescan(), rig.claimedAndReleased(c.rescans));
        EXPECT_FALSE(rig.listsLeft());
    }
}

TEST(CleanupStore, ReviewedCleanSendsExclusionsFirstAndRescansOnceOneSucceeded)
{
    struct Case
    {
        const char *name;
        // The same order as the arguments of applyReview: what to delete, what to exclude, what to
        // stop excluding.
        Args clean, exclude, include;
        std::function<void(ScriptedEngine &)> script;
        std::vector<Args> sent;
        CleanupState state;
        bool rescans;
    };
    const auto ok = [](ScriptedEngine &engine) {
        engine.script("exclude", ScriptedEngine::line("exclude", "ok"));
        engine.script("clean", test::engineLine("clean.json"));
    };
    // Exclusions go first, additions before removals, and the clean follows if they all answered
    // ok. Partial is not enough for an exclusion. The rescan depends on whether anything took
    // effect: if the second exclusion fails, the first has already changed what a scan shows, so
    // the run fails and rescans all the same. If the first one fails, or a clean without
    // exclusions does, there is nothing new to scan for.
    const Case cases[] = {
        { "exclusions only", {}, { kNpm }, {}, ok, { { "exclude", "--", kNpm } }, CleanupState::idle(), true },
        { "all three lists",
          { kPip },
          { kNpm },
          { kCopy },
          ok,
          { { "exclude", "--", kNpm },
            { "exclude", "--remove", "--", kCopy },
            { "clean", "--safe", "--progress", "--scope", "drive", "--", kPip } },
          CleanupState::finished(resultOf("clean.json")),
          true },
        { "the second exclusion fails",
          { kPip },
          { kNpm },
          { kCopy },
          [](ScriptedEngine &engine) {
              // One-time answers are used up in order, so the first exclude request succeeds and
              // the second fails.
              engine.scriptOnce("exclude", ScriptedEngine::line("exclude", "ok"));
              engine.scriptOnce("exclude", ScriptedEngine::line("exclude", "failed", "The exclusions are locked."));
          },
          { { "exclude", "--", kNpm }, { "exclude", "--remove", "--", kCopy } },
          CleanupState::failed("The exclusions are locked."),
          true },
        { "the first exclusion answers partial",
          { kPip },
          { kNpm },
          {},
          [](ScriptedEngine &engine) { engine.script("exclude", ScriptedEngine::line("exclude", "partial")); },
          { { "exclude", "--", kNpm } },
          CleanupState::failed("The cleanup failed."),
          false },
        { "the clean fails",
          { kPip },
          {},
          {},
          [](ScriptedEngine &engine) { engine.script("clean", ScriptedEngine::line("clean", "failed")); },
          { { "clean", "--safe", "--progress", "--scope", "drive", "--", kPip } },
          CleanupState::failed("The cleanup failed."),
          false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.script(rig.engine);
        ASSERT_TRUE(rig.store.applyReview(c.clean, c.exclude, c.include));
        rig.run();
        EXPECT_EQ(rig.sent(), c.sent);
        EXPECT_EQ(rig.store.state(), c.state);
        EXPECT_EQ(rig.jobsUntilRescan(), rig.claimedAndReleased(c.rescans));
    }
}

TEST(CleanupStore, AFolderScopeIsNamedWithItsPath)
{
    Rig rig;
    // Selecting a scope makes the scan store ask for the saved report, and that request needs an
    // answer before the deletion starts.
    rig.engine.script("report", ScriptedEngine::line("report", "not_found"));
    rig.scan.select(ScanScope::forFolder("/home/ana/Projects"), false);
    rig.run();
    rig.scriptDeletions();
    ASSERT_TRUE(rig.store.cleanFindings(Kind::developer, { kPip }, { kCopy }));
    rig.run();
    // The folder takes the place of the drive scope in both commands, so the second step looks at
    // the same scan as the first. No review refresh is sent, because a safe clean went before the
    // apply.
    EXPECT_EQ(rig.sent(),
              (std::vector<Args> { { "clean", "--safe", "--progress", "--path", "/home/ana/Projects", "--", kPip },
                                   { "apply", "<list>", "--progress", "--path", "/home/ana/Projects" } }));
}

// Once the safe clean has deleted something, a later failure must not hide it: the state stays
// finished and carries the reason beside the result.
TEST(CleanupStore, FindingsKeepWhatTheSafeCleanFreedWhenTheLaterStepsFail)
{
    const auto safe = resultOf("clean.json");
    struct Case
    {
        const char *name;
        Args safePaths;
        std::function<void(ScriptedEngine &)> answerLast; // the apply, or the refresh before it
        std::vector<std::string> commands;
        CleanupState state;
        bool rescans;
        bool listFolderMissing = false;
    };
    // The apply request does not exist yet when the table is built, so it is looked up when the
    // case answers.
    const auto applyAnswers = [](json::Json line) {
        return [line](ScriptedEngine &engine) {
            engine.answer(engine.last("apply"), line);
        };
    };
    // The same apply failure reads in two ways. After a safe clean it becomes a message on a
    // finished state; with no safe findings it is the whole outcome, so the state is failed and no
    // rescan follows. A cancelled apply adds no message, since stopping is not an error. The
    // refresh has to answer ok: partial fails with a text of its own, and cancelled returns to
    // idle.
    const Case cases[] = {
        { "both steps delete",
          { kPip },
          applyAnswers(test::engineLine("apply.json")),
          { "clean", "apply" },
          CleanupState::finished(safe.merging(resultOf("apply.json"))),
          true },
        { "apply fails with an error",
          { kPip },
          applyAnswers(ScriptedEngine::line("apply", "failed", "The selection file couldn't be read.")),
          { "clean", "apply" },
          CleanupState::finished(safe, "The selection file couldn't be read."),
          true },
        { "apply fails without one",
          { kPip },
          applyAnswers(ScriptedEngine::line("apply", "failed")),
          { "clean", "apply" },
          CleanupState::finished(safe, "The cleanup failed."),
          true },
        { "the engine stops during apply",
          { kPip },
          [](ScriptedEngine &engine) { engine.crash(3); },
          { "clean", "apply" },
          CleanupState::finished(safe, "The engine stopped (exit 3)."),
          true },
        { "apply is cancelled without a result",
          { kPip },
          applyAnswers(ScriptedEngine::line("apply", "cancelled")),
          { "clean", "apply" },
          CleanupState::finished(safe),
          true },
        { "no safe findings, apply fails",
          {},
          applyAnswers(ScriptedEngine::line("apply", "failed", "No scan.")),
          { "review", "apply" },
          CleanupState::failed("No scan."),
          false },
        { "the refresh answers partial",
          {},
          [](ScriptedEngine &engine) { engine.finish(engine.last("review"), "partial"); },
          { "review" },
          CleanupState::failed("The review list couldn’t be refreshed."),
          false },
        { "the refresh is cancelled",
          {},
          [](ScriptedEngine &engine) { engine.finish(engine.last("review"), "cancelled"); },
          { "review" },
          CleanupState::idle(),
          false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Scripted for all cases, though those without safe paths do not send it.
        rig.engine.script("clean", test::engineLine("clean.json"));
        // The refresh answers ok where the run goes on to apply; otherwise the case answers it.
        if (c.commands.back() == "apply")
            rig.engine.script("review", ScriptedEngine::line("review", "ok"));
        // There is always one finding to review, so each case has a second step that can go wrong.
        ASSERT_TRUE(rig.store.cleanFindings(Kind::aiAgents, c.safePaths, { kCopy }));
        rig.run();
        c.answerLast(rig.engine);
        rig.run();
        EXPECT_EQ(rig.commands(), c.commands);
        EXPECT_EQ(rig.store.state(), c.state);
        EXPECT_EQ(rig.jobsUntilRescan(), rig.claimedAndReleased(c.rescans));
        EXPECT_FALSE(rig.listsLeft());
    }

    // The list of the other findings cannot be written: the safe result stays, with the reason.
    test::TempDir elsewhere;
    // The safe clean passes its paths in the command and needs no list, so it gets through before
    // the missing folder is noticed.
    Rig rig(elsewhere / "missing");
    rig.engine.script("clean", test::engineLine("clean.json"));
    ASSERT_TRUE(rig.store.cleanFindings(Kind::developer, { kPip }, { kCopy }));
    rig.run();
    EXPECT_EQ(rig.commands(), (std::vector<std::string> { "clean" }));
    ASSERT_EQ(rig.store.state().is, CleanupState::Case::finished);
    EXPECT_EQ(rig.store.state().result, safe);
    // The text comes from the failed write, so the check asks only that it names the folder. That
    // is also why the state is not compared as a whole.
    EXPECT_NE(rig.store.state().message.find("missing"), std::string::npos) << rig.store.state().message;
    // The rescan still runs, because the first step did free space.
    EXPECT_EQ(rig.jobsUntilRescan(), rig.claimedAndReleased(true));
}

// Follows the progress published during a run, from the clearing at its start to the value that
// remains once it is over.
TEST(CleanupStore, ProgressShowsWhatEachRunFeedsAndStaysAfterTheEnd)
{
    struct Case
    {
        const char *name;
        Start start;
        std::string command;
        std::vector<std::uint64_t> shown; // items_done of the events published after the start cleared it
    };
    // Each run gets a walking event with 1 and a deleting event with 2. The clean and the review
    // refresh let just the second through; the other three show both.
    const Case cases[] = {
        { "the safe clean shows only deleting",
          [](CleanupStore &s) { return s.applyReview({ kPip }, {}, {}); },
          "clean",
          { 2 } },
        { "the refresh shows only deleting",
          [](CleanupStore &s) { return s.cleanFindings(Kind::developer, {}, { kCopy }); },
          "review",
          { 2 } },
        { "selected files show everything",
          [](CleanupStore &s) { return s.deleteItems({ kCopy }, Kind::large); },
          "apply",
          { 1, 2 } },
        { "the Trash shows everything", [](CleanupStore &s) { return s.emptyWholeTrash(); }, "empty-trash", { 1, 2 } },
        { "an uninstall shows everything",
          [](CleanupStore &s) {
              return s.uninstall({ { "GIMP", { kGimp } } });
          },
          "uninstall",
          { 1, 2 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Records one entry per published change, with nullopt when there is no event or no count
        // in it.
        std::vector<std::optional<std::uint64_t>> seen;
        QObject::connect(&rig.store.progress(), &ScanProgress::latestChanged, [&] {
            const auto &latest = rig.store.progress().latest();
            seen.push_back(latest ? latest->itemsDone : std::nullopt);
        });
        ASSERT_TRUE(c.start(rig.store));
        rig.run();
        const auto request = rig.engine.last(c.command);
        rig.engine.progress(request, event("walking", 1));
        rig.engine.progress(request, event("deleting", 2));
        rig.run();
        // Ends the run without a result, so no rescan follows to add anything to the record.
        rig.engine.finish(request, "failed");
        rig.run();
        // The start clears the progress first, so the safe clean gives nullopt, 2 and the selected
        // files give nullopt, 1, 2.
        std::vector<std::optional<std::uint64_t>> expected { std::nullopt };
        expected.insert(expected.end(), c.shown.begin(), c.shown.end());
        EXPECT_EQ(seen, expected);
        ASSERT_TRUE(rig.store.progress().latest());
        // The end does not clear the progress; the last value stays until another start replaces
        // it.
        EXPECT_EQ(rig.store.progress().latest()->itemsDone, 2u);
    }
}

TEST(CleanupStore, UninstallKeepsEveryAppsResultAndFailure)
{
    using Failure = CleanupStore::AppFailure;
    const auto gimp = uninstallOf(test::engineLine("uninstall.json"));
    auto secondLine = test::engineLine("uninstall.json");
    // The second answer differs in these two numbers, so the merged total shows which app each
    // part came from.
    secondLine["results"]["freed_bytes"] = 1000;
    secondLine["results"]["used_after_bytes"] = 5;
    const auto second = uninstallOf(secondLine);
    struct Case
    {
        const char *name;
        std::vector<json::Json> answers; // one per app, in order
        std::vector<UninstallResult> results;
        std::vector<Failure> failures;
        CleanupState state;
        bool rescans;
    };
    // One app's failure does not hold up the next: an unreadable answer for the first is recorded
    // and the second is still removed. The state is finished if at least one app lost files, and
    // the failures are then found in their own list. An app with every item skipped appears in
    // both lists, as a result and as a failure.
    const Case cases[] = {
        { "an app with nothing removed",
          { nothingRemoved() },
          { uninstallOf(nothingRemoved()) },
          { { "GIMP", "No files were removed." } },
          CleanupState::failed("No files were removed."),
          false },
        { "the second app fails",
          { test::engineLine("uninstall.json"), ScriptedEngine::line("uninstall", "failed", "Krita is running.") },
          { gimp },
          { { "Krita", "Krita is running." } },
          CleanupState::finished(gimp.cleanupResult()),
          true },
        { "the second app is not found without a message",
          { test::engineLine("uninstall.json"), ScriptedEngine::line("uninstall", "not_found") },
          { gimp },
          { { "Krita", "The uninstall failed." } },
          CleanupState::finished(gimp.cleanupResult()),
          true },
        { "an unreadable answer, then a good one",
          { test::with(test::engineLine("uninstall.json"), "/results", "?"), test::engineLine("uninstall.json") },
          { gimp },
          { { "GIMP", "The uninstall failed." } },
          CleanupState::finished(gimp.cleanupResult()),
          true },
        { "both apps removed",
          { test::engineLine("uninstall.json"), secondLine },
          { gimp, second },
          {},
          CleanupState::finished(gimp.cleanupResult().merging(second.cleanupResult())),
          true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // One answer per app, used in order, so the position in the list decides which app gets
        // it.
        for (const auto &answer : c.answers)
            rig.engine.scriptOnce("uninstall", answer);
        std::vector<CleanupStore::AppRemoval> apps { { "GIMP", { kGimp } } };
        // A second app is added when there is an answer for it; otherwise its request would stay
        // open and the run would not end.
        if (c.answers.size() > 1)
            apps.push_back({ "Krita", { "/opt/krita" } });
        ASSERT_TRUE(rig.store.uninstall(apps));
        rig.run();
        EXPECT_EQ(rig.engine.count("uninstall"), c.answers.size());
        EXPECT_EQ(rig.store.lastUninstalls(), c.results);
        EXPECT_EQ(rig.store.uninstallFailures(), c.failures);
        EXPECT_EQ(rig.store.state(), c.state);
        EXPECT_EQ(rig.jobsUntilRescan(), rig.claimedAndReleased(c.rescans));
    }

    // Both apps' freed bytes add up; used space runs from the first's before to the second's after.
    const auto total = gimp.cleanupResult().merging(second.cleanupResult());
    // The second app freed 1000 bytes, so the sum grows by exactly that. Used space is a reading
    // and not an amount, so it is not added: the total keeps the first reading and the last one,
    // 5.
    EXPECT_EQ(total.freedBytes, gimp.freedBytes + 1000);
    EXPECT_EQ(total.usedBeforeBytes, gimp.usedBeforeBytes);
    EXPECT_EQ(total.usedAfterBytes, 5u);
}

TEST(CleanupStore, UninstallWithTheEngineGoneRecordsItForEveryAppAndTheNextRunStartsClean)
{
    Rig rig;
    // The engine has to run once and then stop, so that the client is in its stopped state when
    // the uninstall begins.
    rig.engine.client().start(rig.executor, [](std::optional<EngineError>) {});
    rig.run();
    rig.engine.crash(3);
    rig.run();
    // The start still succeeds. Whether the engine is there shows when the requests are made, so
    // the failure arrives through the run and not as a refusal.
    ASSERT_TRUE(rig.store.uninstall({ { "GIMP", { kGimp } }, { "Krita", { "/opt/krita" } } }));
    rig.run();
    // Both apps are tried and each gets its own entry, although the first failure already tells
    // what the second will meet.
    const std::vector<CleanupStore::AppFailure> failures { { "GIMP", "The engine is not running." },
                                                           { "Krita", "The engine is not running." } };
    EXPECT_EQ(rig.store.uninstallFailures(), failures);
    EXPECT_EQ(rig.store.state(), CleanupState::failed("The engine is not running."));
    // The job centre is released even though no request got through; a claim left behind would
    // block every later job.
    EXPECT_EQ(rig.jobsUntilRescan(), rig.claimedAndReleased(false));

    // Dismissing keeps the lists; the next uninstall empties them when it starts.
    rig.store.dismissResult();
    EXPECT_EQ(rig.store.state(), CleanupState::idle());
    EXPECT_EQ(rig.store.uninstallFailures(), failures);
    // The test starts the engine again by hand before it begins the next uninstall.
    rig.engine.client().start(rig.executor, [](std::optional<EngineError>) {});
    rig.run();
    ASSERT_TRUE(rig.store.uninstall({ { "GIMP", { kGimp } } }));
    // Checked before the queue runs: the start call itself empties the list, so old failures do
    // not show beside a new run.
    EXPECT_TRUE(rig.store.uninstallFailures().empty());
}

TEST(CleanupStore, DismissClearsOnlyAnEndedOutcome)
{
    Rig rig;
    // Counts the signals. Running, finished and idle make three, so the dismissal during the run
    // must not have sent one.
    int changes = 0;
    QObject::connect(&rig.store, &CleanupStore::stateChanged, [&] { ++changes; });
    ASSERT_TRUE(rig.store.emptyWholeTrash());
    // Has no effect while the deletion runs; going to idle here would hide a deletion that is
    // still in progress.
    rig.store.dismissResult();
    EXPECT_EQ(rig.store.state(), CleanupState::running());
    rig.run();
    rig.engine.answer(rig.engine.last("empty-trash"), test::engineLine("empty-trash.json"));
    rig.run();
    EXPECT_EQ(rig.store.state(), CleanupState::finished(resultOf("empty-trash.json")));
    rig.store.dismissResult();
    EXPECT_EQ(rig.store.state(), CleanupState::idle());
    EXPECT_EQ(changes, 3);
    // Dismissing clears the outcome but keeps the kind of the last run.
    EXPECT_EQ(rig.store.kind(), Kind::trash);
}

TEST(CleanupStore, AnEngineRestartWaitsUntilTheDeletionEnds)
{
    Rig rig;
    // Shares the rig's job centre, through which the two stores learn of each other: the deletion
    // holds it, and the restart waits for it to become free.
    EngineStore engineStore(rig.engine.client(), rig.executor, rig.clock, &rig.jobs);
    engineStore.start();
    rig.run();
    // The baseline, taken after the first start, so that the checks below count just what the
    // restart adds.
    const int starts = rig.engine.starts();
    ASSERT_TRUE(rig.store.emptyWholeTrash());
    rig.run();
    engineStore.restart();
    rig.run();
    // The restart has been asked for but not carried out. Stopping the engine now would cut off
    // the deletion, whose request is still open.
    EXPECT_EQ(rig.engine.starts(), starts);
    EXPECT_FALSE(rig.engine.last("empty-trash").answered);

    rig.engine.answer(rig.engine.last("empty-trash"), test::engineLine("empty-trash.json"));
    rig.run();
    EXPECT_EQ(rig.store.state(), CleanupState::finished(resultOf("empty-trash.json")));
    // The waiting restart follows once the run has ended, and the deletion's result is still there
    // after it.
    EXPECT_EQ(rig.engine.starts(), starts + 1);
}
