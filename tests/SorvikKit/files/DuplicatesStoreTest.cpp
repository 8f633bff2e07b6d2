// The duplicates store against a scripted engine: the first search waits for the user, later scans are
// searched when the page prepares the store, the search holds the job centre and feeds its own progress,
// stops and failures, the minimum size kept in the preferences, and the ticks handed to the cleanup store.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/SorvikKit/files/DuplicatesFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScriptedEngine.h"
#include "tests/support/TempDir.h"

#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/files/DuplicatesStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/records/SelectionFile.h"
#include "shared/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

using namespace sorvik;
using Args = std::vector<std::string>;
using Job = JobCenter::Job;
using Keep = DuplicateSelection::Keep;
using test::kBeachOld;
using test::kBeachSet;
using test::kIntro;
using test::kIntroClone;
using test::kIntroCopy;
using test::kIntroSet;

namespace {

// Two reports differ in nothing but the scan id, so calls with the same argument stand for the
// same scan. A null argument removes the key from the JSON instead of storing null, and the report
// then decodes without an id.
ScanReport report(std::optional<std::string> scanId = "5f1c0a9e3b7d2c41")
{
    auto line = test::engineLine("scan-report.json");
    if (scanId)
        line["scan_id"] = *scanId;
    else
        line.erase("scan_id");
    return json::decode<ScanReport>(line);
}

// The fixture answer without the set at index.
json::Json duplicatesWithout(std::size_t index)
{
    auto line = test::engineLine("duplicates.json");
    line["results"]["groups"].erase(index);
    return line;
}

// Members are built from top to bottom and destroyed in reverse, so their order is a rule: the
// executor precedes the engine, the list directory precedes the cleanup store, and both other
// stores precede the duplicates store that is handed them. Moving one above something it takes in
// its initialiser would pass on an object not yet constructed.
struct Rig
{
    explicit Rig(PropertyDictionary preferences = {})
        : settings(std::move(preferences))
    {
        // Records the running job at each change: Job::Duplicates when a search takes the centre,
        // an empty optional when it is given back.
        QObject::connect(&jobs, &JobCenter::runningChanged, [this] { jobsSeen.push_back(jobs.running()); });
    }

    void run() { executor.runUntilIdle(); }

    // The page's preparation for the drive, then whatever the engine already answers.
    void prepare(const std::optional<ScanReport> &shown = report(), const ScanScope &scope = ScanScope::drive())
    {
        store.prepare(shown, scope);
        run();
    }

    // A search of the fixture in the drive scope, answered at once.
    void found()
    {
        // Preparing without a report sets the scope but gives nothing to search, so the one
        // request comes from findDuplicates below. The answer is scripted once: a later search
        // stays open until the test answers it or scripts another, which several tests use to look
        // at a running search.
        store.prepare(std::nullopt, ScanScope::drive());
        engine.scriptOnce("duplicates", test::engineLine("duplicates.json"));
        store.findDuplicates(report());
        run();
    }

    std::size_t searches() const { return engine.count("duplicates"); }

    test::ManualExecutor executor;
    test::ScriptedEngine engine { executor };
    test::FakeClock clock;
    MemorySettingsStore settings;
    JobCenter jobs;
    // The job centre is handed to the scan store alone; the cleanup and duplicates stores receive
    // the scan store instead. A running search still blocks scans and deletions through this one
    // centre.
    ScanStore scan { engine.client(), settings, executor, clock, &jobs };
    test::TempDir lists;
    CleanupStore cleanup { engine.client(), scan, executor, lists.path() };
    DuplicatesStore store { engine.client(), scan, cleanup, settings, executor };
    std::vector<std::optional<Job>> jobsSeen;
};

} // namespace

TEST(DuplicatesStore, NothingIsSearchedUntilTheUserAsksThenLaterScansAreSearchedOnPreparation)
{
    Rig rig;
    rig.prepare();
    rig.prepare(report("another scan"));
    EXPECT_EQ(rig.searches(), 0u) << "a fresh installation searches nothing by itself";
    EXPECT_FALSE(rig.settings.value(DuplicatesStore::kSearchedKey));

    rig.found();
    EXPECT_EQ(rig.engine.last("duplicates").args,
              (Args { "duplicates", "--min-size", "1000000", "--limit", "0", "--progress", "--scope", "drive" }));
    EXPECT_EQ(rig.settings.value(DuplicatesStore::kSearchedKey), PropertyValue(true));
    ASSERT_TRUE(rig.store.result());
    EXPECT_EQ(rig.store.result()->groups.size(), 2u);
    EXPECT_EQ(rig.store.selectedGroup(), kBeachSet) << "the first set is picked";
    EXPECT_FALSE(rig.store.isSearching());
    EXPECT_EQ(rig.jobsSeen, (std::vector<std::optional<Job>> { Job::Duplicates, std::nullopt }));

    // Preparing with the searched scan again searches nothing; a new scan of the scope is searched.
    rig.prepare();
    rig.prepare();
    EXPECT_EQ(rig.searches(), 1u);
    // Unlike scriptOnce, script goes on answering, which serves both the search for the newer scan
    // and the one of the relaunched store below.
    rig.engine.script("duplicates", test::engineLine("duplicates.json"));
    rig.prepare(report("a newer scan"));
    EXPECT_EQ(rig.searches(), 2u);

    // A later launch remembers that the user has searched.
    DuplicatesStore relaunched(rig.engine.client(), rig.scan, rig.cleanup, rig.settings, rig.executor);
    // The flag comes from the shared settings, but the new store does not know which scans were
    // searched, so report() is searched once more although the first store had already done it.
    EXPECT_TRUE(relaunched.hasSearched());
    relaunched.prepare(report(), ScanScope::drive());
    rig.run();
    EXPECT_EQ(rig.searches(), 3u);
}

TEST(DuplicatesStore, ReportsWithoutAnIdCountAsTheSameScan)
{
    Rig rig({ { std::string(DuplicatesStore::kSearchedKey), true } });
    rig.engine.script("duplicates", test::engineLine("duplicates.json"));
    // With the flag already true, preparing with a report would start a search by itself. The
    // empty preparation only sets the scope, so the single request counted at the end is the one
    // from findDuplicates, and the last preparation finds a missing id equal to a missing id.
    rig.prepare(std::nullopt);
    rig.store.findDuplicates(report(std::nullopt));
    rig.run();
    rig.prepare(report(std::nullopt));
    EXPECT_EQ(rig.searches(), 1u);
}

TEST(DuplicatesStore, AnotherScopeForgetsEverythingAtOnceAndIsSearchedWithItsPath)
{
    Rig rig;
    rig.prepare();
    rig.found();
    rig.store.keep(Keep::newest);
    ASSERT_FALSE(rig.store.selection().empty());

    // Calls the store directly instead of rig.prepare, so the checks below prove that everything
    // is cleared within the call, before the executor runs.
    rig.store.prepare(std::nullopt, ScanScope::forFolder("/home/ann"));
    EXPECT_FALSE(rig.store.result());
    EXPECT_FALSE(rig.store.failure());
    EXPECT_TRUE(rig.store.selection().empty());
    EXPECT_FALSE(rig.store.selectedGroup());
    EXPECT_EQ(rig.searches(), 1u) << "no report yet: nothing to search";

    rig.engine.script("duplicates", test::engineLine("duplicates.json"));
    rig.prepare(report(), ScanScope::forFolder("/home/ann"));
    // A folder scope replaces "--scope drive" with "--path" and the folder. report() carries the
    // id already searched for the drive, so the mark of a searched scan must not carry over
    // between scopes.
    EXPECT_EQ(rig.engine.last("duplicates").args,
              (Args { "duplicates", "--min-size", "1000000", "--limit", "0", "--progress", "--path", "/home/ann" }))
        << "the same scan id in another scope is searched again";
}

TEST(DuplicatesStore, TheSearchHoldsTheJobCentreAndFeedsItsOwnProgress)
{
    Rig rig({ { std::string(DuplicatesStore::kSearchedKey), true } });
    rig.found();
    rig.store.keep(Keep::newest);
    const auto earlier = rig.store.result();

    // No answer is scripted for this search, as found() used up its own, so it stays open. The
    // request is kept below to report progress on and to answer exactly that search.
    rig.prepare(report("newer"));
    ASSERT_TRUE(rig.store.isSearching());
    EXPECT_EQ(rig.jobs.running(), Job::Duplicates);
    EXPECT_EQ(rig.store.result(), earlier) << "the earlier answer stays on show while searching";
    EXPECT_FALSE(rig.store.progress().latest()) << "a new search starts without progress";

    const auto request = rig.engine.last("duplicates");
    rig.engine.progress(request, { { "phase", "hashing" }, { "files_done", 3 }, { "files_total", 8 } });
    rig.engine.progress(request, { { "phase", "hashing" }, { "files_done", 5 }, { "files_total", 8 } });
    rig.run();
    ASSERT_TRUE(rig.store.progress().latest());
    EXPECT_EQ(rig.store.progress().latest()->filesDone, 5u);

    // While it runs nothing else starts: no scan, no deletion, no second search.
    rig.scan.scan();
    // The ticks from keep() are still there, so the refusal comes from the busy job centre and not
    // from an empty selection.
    EXPECT_FALSE(rig.store.deleteChecked());
    rig.store.findDuplicates(report("newer"));
    rig.run();
    EXPECT_EQ(rig.engine.count("scan"), 0u);
    EXPECT_EQ(rig.engine.count("apply"), 0u);
    EXPECT_EQ(rig.searches(), 2u);
    EXPECT_FALSE(rig.store.selection().empty()) << "the refused deletion leaves the ticks";

    // The new answer lacks kBeachSet, which was picked by default after found(). The pick cannot
    // stay on a set that is gone, so it moves to the first set of the new answer.
    rig.engine.answer(request, duplicatesWithout(0));
    rig.run();
    EXPECT_FALSE(rig.store.isSearching());
    EXPECT_TRUE(rig.jobs.isIdle());
    EXPECT_EQ(rig.store.result()->groups.size(), 1u);
    EXPECT_EQ(rig.store.selectedGroup(), kIntroSet) << "the picked set is gone: the first one is picked";
}

TEST(DuplicatesStore, ABusyJobCentreDropsTheSearchUntilTheNextPreparation)
{
    Rig rig({ { std::string(DuplicatesStore::kSearchedKey), true } });
    ASSERT_TRUE(rig.jobs.tryStart(Job::Scan));
    rig.prepare();
    EXPECT_EQ(rig.searches(), 0u);
    EXPECT_FALSE(rig.store.isSearching());
    EXPECT_FALSE(rig.store.failure());

    // The dropped search did not mark the scan as searched: once the centre is free, preparing
    // with the same report sends the request.
    rig.jobs.finish(Job::Scan);
    rig.engine.script("duplicates", test::engineLine("duplicates.json"));
    rig.prepare();
    EXPECT_EQ(rig.searches(), 1u);
}

TEST(DuplicatesStore, AStoppedSearchLeavesNoFailureAndIsNotRepeatedForTheSameScan)
{
    Rig rig;
    rig.prepare();
    rig.found();
    const auto earlier = rig.store.result();

    rig.store.findDuplicates(report("second"));
    rig.run();
    rig.store.stop();
    rig.run();
    // Fetched after the stop was run, since the cancelled flag is read from it. Stopping has two
    // steps: the engine is asked, and the search and the job centre are released when it finishes
    // the request as cancelled.
    const auto request = rig.engine.last("duplicates");
    EXPECT_TRUE(request.cancelled) << "the engine is asked to stop";
    EXPECT_TRUE(rig.store.isSearching()) << "until the engine confirms";
    rig.engine.finish(request, "cancelled");
    rig.run();
    EXPECT_FALSE(rig.store.isSearching());
    EXPECT_FALSE(rig.store.failure());
    EXPECT_TRUE(rig.jobs.isIdle());
    EXPECT_EQ(rig.store.result(), earlier);

    rig.prepare(report("second"));
    EXPECT_EQ(rig.searches(), 2u) << "the stopped scan is not searched again by itself";
}

TEST(DuplicatesStore, FailuresKeepTheEarlierAnswerAndFreeTheJobCentre)
{
    // Each row makes the engine end an open search in its own way and gives the sentence expected
    // in failure(): the engine's message where it sent one, otherwise kSearchFailed, and for a
    // crash a sentence with the exit code.
    struct Case
    {
        const char *name;
        std::function<void(test::ScriptedEngine &, const test::ScriptedEngine::Request &)> answer;
        std::string failure;
    };
    const Case cases[] = {
        { "failed with a message", [](auto &e, const auto &r) { e.finish(r, "failed", "Scan this folder first."); },
          "Scan this folder first." },
        { "failed without one", [](auto &e, const auto &r) { e.finish(r, "failed"); }, DuplicatesStore::kSearchFailed },
        { "partial counts as failed",
          [](auto &e, const auto &r) {
              // The payload is complete here and only the status differs, so it is the status that
              // turns the answer into a failure.
              e.answer(r, test::with(test::engineLine("duplicates.json"), "/status", "partial"));
          },
          DuplicatesStore::kSearchFailed },
        { "not found", [](auto &e, const auto &r) { e.finish(r, "not_found", "No saved scan."); }, "No saved scan." },
        { "the engine stopped", [](auto &e, const auto &) { e.crash(3); }, "The engine stopped (exit 3)." },
    };
    for (const auto &c : cases) {
        Rig rig;
        rig.found();
        // found() already searched this very scan, yet asking again searches again; the check for
        // a scan already searched belongs to preparation.
        rig.store.findDuplicates(report());
        rig.run();
        c.answer(rig.engine, rig.engine.last("duplicates"));
        rig.run();
        EXPECT_EQ(rig.store.failure(), c.failure) << c.name;
        EXPECT_EQ(rig.store.result()->groups.size(), 2u) << c.name;
        EXPECT_FALSE(rig.store.isSearching()) << c.name;
        EXPECT_TRUE(rig.jobs.isIdle()) << c.name;
    }

    // An ok answer whose payload does not decode fails with the channel's sentence for it.
    Rig rig;
    rig.engine.script("duplicates", test::without(test::engineLine("duplicates.json"), "/results/groups"));
    rig.prepare(std::nullopt);
    rig.store.findDuplicates(report());
    rig.run();
    EXPECT_EQ(rig.store.failure(), "The engine's answer could not be read.");
    EXPECT_FALSE(rig.store.result());
    EXPECT_TRUE(rig.jobs.isIdle());

    // The next search clears the failure.
    rig.engine.script("duplicates", test::engineLine("duplicates.json"));
    // The check below follows without running the executor: the failure goes when the search
    // begins, not when its answer arrives.
    rig.store.findDuplicates(report());
    EXPECT_FALSE(rig.store.failure());
}

TEST(DuplicatesStore, StoredMinimumSizesAreReadOrFallBackToOneMegabyte)
{
    struct Case
    {
        std::optional<PropertyValue> stored;
        std::uint64_t size;
    };
    // Sizes are stored as text, in bytes. A plain number is taken with or without a plus sign;
    // empty text, a unit, a minus sign or a number too large for 64 bits gives 1'000'000. The last
    // row is far above the largest 64-bit value, which is about 18 quintillion.
    const Case cases[] = {
        { std::nullopt, 1'000'000 },
        { PropertyValue(std::string("10000000")), 10'000'000 },
        { PropertyValue(std::string("+100000")), 100'000 },
        { PropertyValue(std::string("0")), 0 }, // not offered, used as it stands
        { PropertyValue(std::string("5000")), 5'000 },
        { PropertyValue(std::string("")), 1'000'000 },
        { PropertyValue(std::string("1 MB")), 1'000'000 },
        { PropertyValue(std::string("-5")), 1'000'000 },
        { PropertyValue(std::string("99999999999999999999999")), 1'000'000 },
    };
    for (const auto &c : cases) {
        MemorySettingsStore settings;
        settings.set(DuplicatesStore::kMinSizeKey, c.stored);
        EXPECT_EQ(DuplicatesStore::storedMinSize(settings), c.size) << (c.stored ? "stored" : "missing");
    }
}

TEST(DuplicatesStore, AnotherMinimumSizeIsSavedAndSearchedOnlyOnceTheUserHasSearched)
{
    Rig rig;
    rig.prepare();
    // 123 is refused here although storedMinSize would read such a value as it stands: the setter
    // checks against the offered sizes, the reader does not.
    rig.store.setMinimumSize(123);
    rig.store.setMinimumSize(1'000'000);
    EXPECT_FALSE(rig.settings.value(DuplicatesStore::kMinSizeKey)) << "not a choice, or the size in force";

    rig.store.setMinimumSize(10'000);
    rig.run();
    EXPECT_EQ(rig.settings.string(DuplicatesStore::kMinSizeKey), "10000");
    EXPECT_EQ(rig.searches(), 0u) << "before the first search the size is only saved";

    rig.found();
    EXPECT_EQ(rig.engine.last("duplicates").args[2], "10000");
    // The change itself starts a search, without a preparation in between, because found() has set
    // the flag. It is left unanswered so that the next change meets a running search.
    rig.store.setMinimumSize(100'000);
    rig.run();
    EXPECT_EQ(rig.searches(), 2u);
    EXPECT_EQ(rig.engine.last("duplicates").args[2], "100000");

    // A change while that search runs does not interrupt it; the next preparation of the same scan
    // searches with the new size.
    rig.store.setMinimumSize(10'000'000);
    rig.run();
    EXPECT_EQ(rig.searches(), 2u);
    EXPECT_FALSE(rig.engine.last("duplicates").cancelled);
    // This answers the search made with 100'000 while 10'000'000 is already in force. The size
    // searched has to count as well as the scan id, or the next preparation would take the scan as
    // done.
    rig.engine.answer(rig.engine.last("duplicates"), test::engineLine("duplicates.json"));
    rig.run();
    rig.engine.script("duplicates", test::engineLine("duplicates.json"));
    rig.prepare();
    EXPECT_EQ(rig.searches(), 3u);
    EXPECT_EQ(rig.engine.last("duplicates").args[2], "10000000");
    rig.prepare();
    EXPECT_EQ(rig.searches(), 3u);
}

TEST(DuplicatesStore, ANewAnswerKeepsOnlyTheTicksStillValid)
{
    Rig rig;
    rig.found();
    rig.store.toggle(rig.store.result()->groups[1].members[0], rig.store.result()->groups[1]);
    rig.store.toggle(rig.store.result()->groups[1].members[1], rig.store.result()->groups[1]);
    // With three copies, two can be ticked; this third toggle would leave none to keep and is
    // refused.
    rig.store.toggle(rig.store.result()->groups[1].members[2], rig.store.result()->groups[1]);
    EXPECT_EQ(rig.store.selection().paths, (std::set<std::string> { kIntro, kIntroCopy }))
        << "the last copy of a set is never ticked";
    rig.store.setSelectedGroup(kIntroSet);

    // The clone vanished: both remaining copies would be ticked, so the set loses its ticks.
    auto answer = test::engineLine("duplicates.json");
    // kIntro and kIntroCopy were the ticked ones, and they are now the whole set. The store drops
    // both ticks rather than picking one copy to keep.
    answer["results"]["groups"][1]["members"].erase(2);
    rig.engine.scriptOnce("duplicates", answer);
    rig.store.findDuplicates(report());
    rig.run();
    EXPECT_TRUE(rig.store.selection().empty());
    EXPECT_EQ(rig.store.selectedGroup(), kIntroSet) << "a set still present stays picked";

    rig.store.keep(Keep::newest);
    EXPECT_EQ(rig.store.selection().paths, (std::set<std::string> { kBeachOld, kIntroCopy }));
    rig.store.clearSelection();
    EXPECT_TRUE(rig.store.selection().empty());

    // An answer without sets leaves no set picked.
    rig.engine.scriptOnce("duplicates",
                          test::with(test::engineLine("duplicates.json"), "/results/groups", json::Json::array()));
    rig.store.findDuplicates(report());
    rig.run();
    EXPECT_FALSE(rig.store.selectedGroup());
}

TEST(DuplicatesStore, DeletingHandsExactlyTheTickedCopiesToTheCleanupStore)
{
    Rig rig;
    EXPECT_FALSE(rig.store.deleteChecked()) << "no answer, nothing to delete";
    rig.found();
    EXPECT_FALSE(rig.store.deleteChecked()) << "nothing ticked: the cleanup store refuses an empty list";

    rig.store.keep(Keep::newest);
    EXPECT_TRUE(rig.store.deleteChecked());
    EXPECT_TRUE(rig.store.selection().empty());
    EXPECT_EQ(rig.cleanup.kind(), CleanupStore::Kind::duplicates);
    rig.run();
    // The second argument of apply is the path of the list file, so the test reads what the engine
    // is told to delete.
    const auto apply = rig.engine.last("apply");
    EXPECT_EQ(test::readFile(apply.args[1]), SelectionFile::contents({ kBeachOld, kIntroCopy, kIntroClone }))
        << "set order, then copy order; the newest copy of each set stays";
}
