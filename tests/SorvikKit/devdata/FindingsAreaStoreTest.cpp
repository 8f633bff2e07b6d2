// The findings stores against a scripted engine: what they ask, the sections and unlisted space they
// publish, which load wins, ticks kept within one scan, the confirmation's words, and a clean that
// deletes exactly what the alert showed.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/SorvikKit/SavedAnswers.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScriptedEngine.h"
#include "tests/support/TempDir.h"

#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/devdata/AIAgentsStore.h"
#include "SorvikKit/devdata/CleanConfirmation.h"
#include "SorvikKit/devdata/DeveloperStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "shared/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

using namespace sorvik;
using Args = std::vector<std::string>;
using test::kNpm;
using test::kPip;

namespace {

// This is the one developer finding of the fixture that no default ticks, so a test has to toggle
// it to get it into the selection. findingAt looks it up by its exact display path, so it must
// match the fixture's findings.
const std::string kTarget = "/home/ana/Projects/shop/target";

// Reports from here differ only in their scan id, so whatever changes between two loads comes from
// the id and not from other totals.
ScanReport report(const std::string &scanId)
{
    ScanReport decoded = test::driveReport();
    decoded.scanId = scanId;
    return decoded;
}

// The fixture's findings of one category, as the engine filters them.
json::Json findingsOf(const std::string &category)
{
    json::Json line = test::engineLine("findings.json");
    // A category no finding has leaves this array empty; one test asks for "nothing" to get an
    // answer that holds no findings. Only the findings are replaced, and the rest of the line
    // stays as the fixture has it.
    json::Json kept = json::Json::array();
    for (const json::Json &finding : line["results"]["findings"])
        if (finding["category"] == category)
            kept.push_back(finding);
    line["results"]["findings"] = kept;
    return line;
}

// The developer findings with the build output under the engine's own rule id, which puts it in a project.
json::Json developerFindings()
{
    json::Json line = findingsOf("developer");
    // The loop takes each finding by reference, so the new rule id lands in the line that is
    // returned.
    for (json::Json &finding : line["results"]["findings"])
        if (finding["rule"] == "cargo-target")
            finding["rule"] = "cargo_target";
    return line;
}

Finding findingAt(const FindingsAreaStore &store, const std::string &path)
{
    for (const Finding &finding : store.allFindings())
        if (finding.path.display == path)
            return finding;
    // ASSERT macros can't be used in a function that returns a value, so a missing path is
    // recorded as a failure and the test goes on with an empty Finding.
    ADD_FAILURE() << path;
    return {};
}

class FindingsAreaStoreTest : public ::testing::Test
{
protected:
    // Work queued on the executor stands still until this drains it, which lets a test act between
    // a load and its answer.
    void run() { executor.runUntilIdle(); }

    // Loading twice with the same id stands for a reload of one scan, and another id for a new
    // scan.
    void loadDeveloper(const std::string &scanId = "scan-1")
    {
        developer.load(report(scanId), ScanScope::drive());
        run();
    }

    // The order of these members matters: each is built from those above it and destroyed before
    // them, so the stores are gone before the engine and the executor they were given.
    test::ManualExecutor executor;
    test::ScriptedEngine engine { executor };
    MemorySettingsStore settings;
    test::FakeClock clock { SystemTime(std::chrono::seconds(1'704'000'000)) };
    test::TempDir lists;
    JobCenter jobs;
    ScanStore scan { engine.client(), settings, executor, clock, &jobs };
    // Both area stores get this one cleanup store, so a clean started by one of them also blocks
    // the other.
    CleanupStore cleanup { engine.client(), scan, executor, lists.path() };
    DeveloperStore developer { engine.client(), scan, cleanup, executor };
    AIAgentsStore agents { engine.client(), scan, cleanup, executor };
};

} // namespace

TEST_F(FindingsAreaStoreTest, LoadAsksFindingsThenBreakdownUnderTheScope)
{
    // The agents' load gets developer findings too, which does no harm here because only the
    // arguments sent are compared.
    engine.script("findings", findingsOf("developer"));
    engine.script("breakdown", test::engineLine("breakdown.json"));
    developer.load(report("scan-1"), ScanScope::forFolder("/home/ana/Projects"));
    run();
    agents.load(report("scan-1"), ScanScope::drive());
    run();

    const std::vector<std::vector<std::string>> sent = engine.sentArgs();
    // Within a load the findings request goes first, and both requests carry the same scope words,
    // so their two answers describe the same space.
    const std::vector<std::vector<std::string>> expected {
        { "findings", "--category", "developer", "--limit", "0", "--path", "/home/ana/Projects" },
        { "breakdown", "--path", "/home/ana/Projects" },
        { "findings", "--category", "ai_agents", "--limit", "0", "--scope", "drive" },
        { "breakdown", "--scope", "drive" },
    };
    EXPECT_EQ(sent, expected);
}

TEST_F(FindingsAreaStoreTest, PublishesSectionsTotalsAndUnlistedSpace)
{
    engine.script("findings", developerFindings());
    engine.script("breakdown", test::engineLine("breakdown.json"));
    loadDeveloper();

    ASSERT_FALSE(developer.failure());
    // Tools by size, the project folders last.
    std::vector<std::string> titles;
    // The order is part of the check: pip comes before npm by size, while Projects stays last
    // although its 6442450944 bytes are more than either.
    for (const FindingSection &section : developer.sections())
        titles.push_back(section.title);
    EXPECT_EQ(titles, (std::vector<std::string> { "pip", "npm", "Projects" }));
    const FindingSection &projects = developer.sections().back();
    // The build output lies in /home/ana/Projects/shop/target, which gives the project its name.
    // The size is asserted first because front() on an empty list is undefined.
    ASSERT_EQ(projects.projects.size(), 1u);
    EXPECT_EQ(projects.projects.front().name, "shop");
    EXPECT_EQ(projects.totalBytes, 6442450944u);

    EXPECT_EQ(developer.bucketBytes(), 42949672960u);
    ASSERT_TRUE(developer.safeTotal());
    // No sum of the three listed findings gives this total. The pip and npm caches together make
    // 3758096384, so the figure is not added up from the rows shown.
    EXPECT_EQ(developer.safeTotal()->allocatedBytes, 4328521728u);
    ASSERT_TRUE(developer.unlisted());
    // The bucket's size less the three findings leaves 32749125632 bytes that no section accounts
    // for.
    EXPECT_EQ(developer.unlisted()->bytes, 42949672960u - 2147483648u - 1610612736u - 6442450944u);
    EXPECT_EQ(developer.unlisted()->folders.size(), 2u);
}

TEST_F(FindingsAreaStoreTest, UnlistedSpaceIsShownOnlyAboveItsMinimum)
{
    auto folder = [](std::uint64_t bytes) {
        return Breakdown::UnlistedFolder { { "/x", false }, bytes };
    };
    Finding finding;
    finding.allocatedBytes = 100'000'000;
    const std::vector<Breakdown::UnlistedFolder> four { folder(1), folder(2), folder(3), folder(4) };

    // The bucket less the finding leaves 49'999'999 bytes here, one too few to show. With
    // 150'000'000 below it leaves exactly 50'000'000, which is shown, so the minimum itself
    // counts.
    EXPECT_FALSE(UnlistedSpace::compute(149'999'999, { finding }, four));
    // The sizes are unsigned, so a plain 50'000'000 - 100'000'000 would wrap to a huge number and
    // pass the minimum.
    EXPECT_FALSE(UnlistedSpace::compute(50'000'000, { finding }, four)) << "findings larger than the bucket";
    const auto shown = UnlistedSpace::compute(150'000'000, { finding }, four);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->bytes, 50'000'000u);
    // Four folders go in, and the list comes out no longer than the maximum.
    EXPECT_EQ(shown->folders.size(), UnlistedSpace::kMaximumFolders);
}

TEST_F(FindingsAreaStoreTest, OnlyTheNewestLoadPublishesAndACancelledOneShowsNoFailure)
{
    // Only breakdown has a scripted answer, so both findings requests stay open and the test can
    // answer them in the order it chooses.
    engine.script("breakdown", test::engineLine("breakdown.json"));
    auto first = developer.load(report("scan-1"), ScanScope::drive());
    // The handle returned here is dropped and the load still publishes, so letting go of a handle
    // doesn't cancel its load.
    developer.load(report("scan-2"), ScanScope::drive());
    run();
    const auto waiting = engine.waiting();
    ASSERT_EQ(waiting.size(), 2u);
    // The newer answer first, then the older one with nothing in it.
    engine.answer(waiting[1], findingsOf("developer"));
    run();
    engine.answer(waiting[0], findingsOf("nothing"));
    run();
    // Had the older, empty answer been published, the count would be 0.
    EXPECT_EQ(developer.allFindings().size(), 3u);

    auto left = developer.load(report("scan-3"), ScanScope::drive());
    run();
    left.cancel();
    // The engine reports the cancelled request as an error, the same status as a real failure. The
    // store has to tell them apart by the cancel that came first.
    engine.finish(engine.last("findings"), "error", "cancelled");
    run();
    EXPECT_FALSE(developer.failure()) << "a load its caller left is not a failure";
}

TEST_F(FindingsAreaStoreTest, AFailedLoadTellsTheEnginesWordsOrNamesTheCommand)
{
    // Each scripted answer serves one request, so the second load below meets its own answers.
    // Breakdown has none yet: failed findings are enough to fail the load.
    engine.scriptOnce("findings", test::ScriptedEngine::line("findings", "error", "The scan is too old."));
    loadDeveloper();
    EXPECT_EQ(developer.failure(), "The scan is too old.");

    engine.scriptOnce("findings", findingsOf("developer"));
    // This error brings no message, so the store writes its own sentence with the command's name.
    // Good findings don't save a load whose breakdown failed.
    engine.scriptOnce("breakdown", test::ScriptedEngine::line("breakdown", "error"));
    loadDeveloper();
    EXPECT_EQ(developer.failure(), "The engine couldn\u2019t answer breakdown.");
}

TEST_F(FindingsAreaStoreTest, TicksStartFromTheDefaultsAndLastWithinOneScan)
{
    engine.script("findings", findingsOf("developer"));
    engine.script("breakdown", test::engineLine("breakdown.json"));
    loadDeveloper("scan-1");
    EXPECT_EQ(developer.selection().paths, (std::set<std::string> { kPip, kNpm }));

    // One default tick goes and one extra is added, so the reload must keep both kinds of change.
    // Merging the defaults back in would tick pip again.
    developer.toggle(findingAt(developer, kPip));
    developer.toggle(findingAt(developer, kTarget));
    loadDeveloper("scan-1");
    EXPECT_EQ(developer.selection().paths, (std::set<std::string> { kNpm, kTarget }));

    loadDeveloper("scan-2");
    EXPECT_EQ(developer.selection().paths, (std::set<std::string> { kPip, kNpm })) << "a new scan starts over";

    // Without a report there is nothing to ask the engine, so the store is empty at once, before
    // the executor runs.
    developer.load(std::nullopt, ScanScope::drive());
    EXPECT_TRUE(developer.sections().empty());
    EXPECT_TRUE(developer.selection().paths.empty());
}

TEST_F(FindingsAreaStoreTest, WhatCanBeTicked)
{
    auto make = [](Safety safety, Finding::Cleanup::Kind cleanup, bool lossy, bool excluded) {
        Finding finding;
        finding.path = { "/p", lossy };
        finding.safety = safety;
        finding.cleanup.kind = cleanup;
        finding.excluded = excluded;
        return finding;
    };
    using C = Finding::Cleanup::Kind;
    // A tick needs a path that isn't lossy and a cleanup that deletes; the safety level alone
    // never forbids it. A default tick also needs the finding to be safe and not excluded, so the
    // excluded one can only be ticked by hand.
    struct Case
    {
        Finding finding;
        bool canTick;
        bool byDefault;
    } cases[] {
        { make(Safety::safe, C::delete_, false, false), true, true },
        { make(Safety::safe, C::delete_, false, true), true, false },
        { make(Safety::safe, C::delete_, true, false), false, false },
        { make(Safety::review, C::deleteContents, false, false), true, false },
        { make(Safety::keep, C::delete_, false, false), true, false },
        { make(Safety::keep, C::other, false, false), false, false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FindingSelection::canTick(c.finding), c.canTick);
        EXPECT_EQ(FindingSelection::defaults({ c.finding }).paths.size(), c.byDefault ? 1u : 0u);
        // Toggling starts from an empty selection, so a finding that can't be ticked must leave it
        // empty.
        EXPECT_EQ(FindingSelection {}.toggling(c.finding, { c.finding }).isTicked(c.finding), c.canTick);
    }
}

TEST_F(FindingsAreaStoreTest, ConfirmationWords)
{
    Finding kept;
    kept.title = "Claude Code history";
    kept.regenerates = "It is not rebuilt.";
    const CleanConfirmation plain = CleanConfirmation::make(1, 2147483648, {});
    EXPECT_EQ(plain.action, "Clean");
    EXPECT_FALSE(plain.caution);
    // rfind from position 0 tests for a prefix. The check stops at the bracket, so it doesn't
    // depend on how the size is written.
    EXPECT_EQ(plain.title.rfind("Clean 1 Item (", 0), 0u) << plain.title;

    // The caution comes from the kept finding in the last argument, not from the amount: here the
    // size is a single byte.
    const CleanConfirmation caution = CleanConfirmation::make(3, 1, { kept });
    EXPECT_EQ(caution.action, "Delete");
    EXPECT_TRUE(caution.caution);
    EXPECT_NE(caution.message.find("\u201CClaude Code history\u201D. It is not rebuilt."), std::string::npos);

    std::vector<Finding> many;
    for (const char *title : { "A", "B", "A", "C", "D", "E" }) {
        many.push_back(kept);
        many.back().title = title;
    }
    // Repeated titles count once, so the six findings give five names: three are written out and
    // two are counted.
    EXPECT_EQ(CleanConfirmation::keptNames(many), "A, B, C, and 2 more");
    // The first five findings hold four different names, and all four are written out, so the list
    // never ends in "and 1 more".
    EXPECT_EQ(CleanConfirmation::keptNames({ many.begin(), many.begin() + 5 }), "A, B, C, D");
}

TEST_F(FindingsAreaStoreTest, TheCleanDeletesTheSnapshotTheAlertShowed)
{
    engine.script("findings", findingsOf("developer"));
    engine.script("breakdown", test::engineLine("breakdown.json"));
    loadDeveloper();
    developer.toggle(findingAt(developer, kTarget));
    // The snapshot is taken with pip, npm and the build output ticked, hence the count of 3.
    const FindingsAreaStore::Snapshot shown = developer.snapshot();
    EXPECT_EQ(shown.count, 3u);

    // A reload while the alert is open changes the ticks; the clean still takes what the user saw.
    developer.toggle(findingAt(developer, kNpm));
    ASSERT_TRUE(developer.clean(shown));
    run();
    EXPECT_EQ(cleanup.kind(), CleanupStore::Kind::developer);
    const auto cleanArgs = engine.last("clean").args;
    // npm was unticked after the snapshot, so finding it here proves that the clean doesn't read
    // the current ticks.
    EXPECT_NE(std::find(cleanArgs.begin(), cleanArgs.end(), kNpm), cleanArgs.end());
    EXPECT_NE(std::find(cleanArgs.begin(), cleanArgs.end(), kPip), cleanArgs.end());
    EXPECT_EQ(std::find(cleanArgs.begin(), cleanArgs.end(), kTarget), cleanArgs.end()) << "review goes by list";

    // No answer is scripted for "clean", so the first one is still running at this point even
    // though the executor is idle.
    EXPECT_FALSE(agents.clean(shown)) << "a second clean is refused while one runs";
}
