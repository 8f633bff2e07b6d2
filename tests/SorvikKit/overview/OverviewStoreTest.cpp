// The overview store against a scripted engine: totals and breakdown per report, the folder browser's
// trail, superseded answers, failures, and the safe categories.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/SorvikKit/SavedAnswers.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScriptedEngine.h"

#include "SorvikKit/overview/OverviewStore.h"
#include "SorvikKit/overview/StorageArea.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;
using Trail = std::vector<std::string>;

namespace {

const std::string kRoot = "/home/ana/Projects"; // the folder scan of report.json

ScanReport folderReport()
{
    return json::decode<ScanReport>(test::engineLine("report.json"));
}

// A listing of path as the engine would answer it.
json::Json listingOf(const std::string &path)
{
    // Only the displayed path is replaced; the entries are those of ls.json whatever the folder.
    // Tests therefore tell listings apart by their path.
    return test::with(test::engineLine("ls.json"), "/results/directory/path/display", path);
}

// Findings and breakdown have standing answers, so a refresh completes within one run(). Listings
// have none: an "ls" request stays open until a test answers or finishes it, which lets tests
// choose the order of answers and look at the store in between.
class OverviewStoreTest : public ::testing::Test
{
protected:
    OverviewStoreTest()
    {
        engine.script("findings", test::engineLine("findings.json"));
        engine.script("breakdown", test::engineLine("breakdown.json"));
    }

    void run() { executor.runUntilIdle(); }

    void refreshDrive()
    {
        store.refresh(test::driveReport(), ScanScope::drive());
        run();
    }

    void refreshFolder()
    {
        store.refresh(folderReport(), ScanScope::forFolder(kRoot));
        run();
    }

    // Answers the latest listing with a listing of the folder it asked for.
    void answerListing()
    {
        // The first argument is the command itself, so args[1] is the folder. The request is the
        // latest one sent, so run() has to come before this when a folder was just opened.
        const auto request = engine.last("ls");
        engine.answer(request, listingOf(request.args[1]));
        run();
    }

    std::optional<std::string> listed() const
    {
        return store.listing() ? std::optional(store.listing()->directory.path.display) : std::nullopt;
    }

    test::ManualExecutor executor;
    test::ScriptedEngine engine { executor };
    // Built last, since it needs the engine's client and the executor, and destroyed first.
    OverviewStore store { engine.client(), executor };
};

} // namespace

TEST_F(OverviewStoreTest, ADriveScanGetsTotalsAndBreakdown)
{
    refreshDrive();
    // The totals are asked for before the breakdown. They cover more than the rows returned: one
    // row is requested, yet the safe total below counts 4 findings.
    EXPECT_EQ(
        engine.sentArgs(),
        (std::vector<std::vector<std::string>> { { "findings", "--safety", "safe", "--limit", "1", "--scope", "drive" },
                                                 { "breakdown", "--scope", "drive" } }));
    EXPECT_EQ(store.safe(), (FindingsResult::Total { 4328521728, 4 }));
    EXPECT_EQ(store.excluded(), (FindingsResult::Total { 1073741824, 1 }));
    EXPECT_EQ(store.breakdown(), json::decode<Breakdown>(test::engineResults("breakdown.json")));
    EXPECT_TRUE(store.trail().empty());
    EXPECT_FALSE(store.isFolderScan());
    EXPECT_FALSE(store.failure());
}

TEST_F(OverviewStoreTest, AFolderScanBrowsesFromItsRootAndNeverLeavesIt)
{
    refreshFolder();
    // The breakdown belongs to drive scans; for a folder scan it is not even requested, and the
    // browser opens at the scanned folder instead.
    EXPECT_EQ(engine.count("breakdown"), 0u);
    EXPECT_FALSE(store.breakdown());
    EXPECT_EQ(store.safe(), (FindingsResult::Total { 4328521728, 4 }));
    EXPECT_EQ(store.trail(), Trail { kRoot });
    EXPECT_TRUE(store.isFolderScan());
    // The folder to list comes first and --path names the scan it is looked up in. The two are
    // equal here because the browser stands at the root.
    EXPECT_EQ(engine.last("ls").args, (std::vector<std::string> { "ls", kRoot, "--limit", "200", "--path", kRoot }));
    answerListing();
    EXPECT_EQ(listed(), kRoot);

    // Keeping 0 folders would empty the trail, but in a folder scan the root is the least that
    // remains. On a drive scan the same call closes the browser.
    store.goBack(0);
    run();
    EXPECT_EQ(store.trail(), Trail { kRoot });
    EXPECT_EQ(listed(), kRoot);
}

TEST_F(OverviewStoreTest, WithoutAReportEverythingIsCleared)
{
    refreshDrive();
    store.browse();
    run();
    answerListing();
    // The second refresh has to fail so that there is a failure to clear, next to the figures and
    // the listing kept from the first one.
    engine.script("findings", test::ScriptedEngine::line("findings", "failed", "No index."));
    refreshDrive();
    ASSERT_TRUE(store.failure());

    // No report means nothing to describe, so the figures, the browser and the failure all go,
    // although the last refresh had kept the figures.
    store.refresh(std::nullopt, ScanScope::drive());
    run();
    EXPECT_FALSE(store.breakdown());
    EXPECT_FALSE(store.safe());
    EXPECT_FALSE(store.excluded());
    EXPECT_FALSE(store.safeCategories());
    EXPECT_TRUE(store.trail().empty());
    EXPECT_FALSE(store.listing());
    EXPECT_FALSE(store.failure());
    EXPECT_FALSE(store.isFolderScan());
}

TEST_F(OverviewStoreTest, ARescanOfTheSamePlaceKeepsTheBrowserWhereItWas)
{
    refreshDrive();
    // On a drive scan browse() starts the trail at "/", and each open() adds its folder to the end
    // without waiting for a listing.
    store.browse();
    store.open("/home");
    store.open("/home/ana");
    run();
    answerListing();
    // Taken as a baseline, because the opens above have sent requests of their own. The rescan may
    // add just one, for the deepest folder and not for the whole trail.
    const std::size_t listings = engine.count("ls");

    refreshDrive();
    EXPECT_EQ(store.trail(), (Trail { "/", "/home", "/home/ana" }));
    EXPECT_EQ(engine.count("ls"), listings + 1);
    EXPECT_EQ(engine.last("ls").args[1], "/home/ana");
    EXPECT_EQ(listed(), "/home/ana"); // the old listing stays until the new one arrives

    // Another place (or the same place scanned as a folder) starts the browser afresh.
    store.refresh(folderReport(), ScanScope::forFolder(kRoot));
    // There is no run() in between: the trail and the old listing are replaced within refresh()
    // itself, before the engine has answered anything.
    EXPECT_EQ(store.trail(), Trail { kRoot });
    EXPECT_FALSE(store.listing());
}

TEST_F(OverviewStoreTest, FailedQueriesKeepThePreviousFigures)
{
    struct Case
    {
        const char *what;
        std::function<void(test::ScriptedEngine &)> script;
        std::string failure;
    };
    const std::vector<Case> cases {
        { "totals partial without errors",
          [](auto &e) { e.script("findings", test::with(test::engineLine("findings.json"), "/status", "partial")); },
          "The engine couldn't answer findings." },
        { "totals failed with an error",
          [](auto &e) { e.script("findings", test::ScriptedEngine::line("findings", "failed", "Scan first.")); },
          "Scan first." },
        { "breakdown failed after the totals",
          [](auto &e) { e.script("breakdown", test::ScriptedEngine::line("breakdown", "not_found")); },
          "The engine couldn't answer breakdown." },
    };
    // Every case gets an engine and a store of its own, since scripts and kept figures would
    // otherwise leak into the next case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::ManualExecutor executor;
        test::ScriptedEngine engine(executor);
        OverviewStore store(engine.client(), executor);
        // The count of 9 marks the first round. The second round is scripted with the file's own
        // count of 4, so a 9 at the end can only be the kept figure.
        engine.script("findings", test::with(test::engineLine("findings.json"), "/results/totals/safe/count", 9));
        engine.script("breakdown", test::engineLine("breakdown.json"));
        store.refresh(test::driveReport(), ScanScope::drive());
        executor.runUntilIdle();
        store.browse();
        executor.runUntilIdle();
        const auto before = store.breakdown();
        ASSERT_EQ(store.safe()->count, 9u);

        engine.script("findings", test::engineLine("findings.json"));
        // Runs after the good script so that it overrides it. In the breakdown case the totals are
        // answered properly with 4, and the 9 must still stand: totals and breakdown are published
        // together or not at all.
        c.script(engine);
        store.refresh(test::driveReport(), ScanScope::drive());
        executor.runUntilIdle();
        EXPECT_EQ(store.failure(), c.failure);
        EXPECT_EQ(store.safe()->count, 9u);
        EXPECT_EQ(store.breakdown(), before);
        EXPECT_EQ(engine.last("ls").args[1], "/"); // the browsed folder is still listed
    }
}

TEST_F(OverviewStoreTest, OnlyTheNewestGenerationIsPublished)
{
    refreshDrive();
    store.browse();
    run();
    answerListing();
    // Both folders are opened before anything runs, so two listings are under way at once.
    store.open("/home");
    store.open("/var");
    run();
    const auto requests = engine.waiting();
    ASSERT_EQ(requests.size(), 2u);
    // Answered in reverse, the newer first. The late answer for /home is valid, but it must not
    // replace the listing of /var.
    engine.answer(requests[1], listingOf("/var"));
    engine.answer(requests[0], listingOf("/home"));
    run();
    EXPECT_EQ(listed(), "/var");

    // A refresh answered after a newer one started publishes nothing.
    engine.hold("findings");
    store.refresh(test::driveReport(), ScanScope::drive());
    run();
    const auto late = engine.last("findings");
    engine.script("findings", test::with(test::engineLine("findings.json"), "/results/totals/safe/count", 7));
    store.refresh(test::driveReport(), ScanScope::drive());
    run();
    // The count of 1 would show up if the superseded refresh were still published over the 7.
    engine.answer(late, test::with(test::engineLine("findings.json"), "/results/totals/safe/count", 1));
    run();
    EXPECT_EQ(store.safe()->count, 7u);
}

TEST_F(OverviewStoreTest, GoingBackTrimsTheTrail)
{
    struct Case
    {
        // How many folders of the trail stay, counted from the root; a number beyond its length
        // keeps them all.
        std::ptrdiff_t keep;
        Trail trail;
        std::optional<std::string> listing;
        bool asks;
    };
    // Keeping 2 of 3 leaves "/" and "/home" and lists /home again, since only one listing is held.
    // When nothing is trimmed the listing is still right and no request goes out; when nothing is
    // left there is no folder to ask for.
    const Case cases[] = {
        { 0, {}, std::nullopt, false },
        { 1, { "/" }, "/", true },
        { 2, { "/", "/home" }, "/home", true },
        { 3, { "/", "/home", "/home/ana" }, "/home/ana", false }, // nothing to trim
        { 7, { "/", "/home", "/home/ana" }, "/home/ana", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keep);
        test::ManualExecutor executor;
        test::ScriptedEngine engine(executor);
        OverviewStore store(engine.client(), executor);
        engine.script("findings", test::engineLine("findings.json"));
        engine.script("breakdown", test::engineLine("breakdown.json"));
        store.refresh(test::driveReport(), ScanScope::drive());
        executor.runUntilIdle();
        for (const char *folder : { "/", "/home", "/home/ana" }) {
            store.open(folder);
            executor.runUntilIdle();
            // Each listing is answered before the next folder is opened, so no request is waiting
            // when goBack() is called.
            engine.answer(engine.last("ls"), listingOf(folder));
            executor.runUntilIdle();
        }
        const auto asked = engine.count("ls");
        store.goBack(c.keep);
        executor.runUntilIdle();
        // Only the cases that ask for a listing have a request waiting here; answering without
        // this check would hit one that is already answered.
        if (!engine.waiting().empty())
            engine.answer(engine.last("ls"), listingOf(engine.last("ls").args[1]));
        executor.runUntilIdle();
        EXPECT_EQ(store.trail(), c.trail);
        EXPECT_EQ(store.listing() ? std::optional(store.listing()->directory.path.display) : std::nullopt, c.listing);
        EXPECT_EQ(engine.count("ls"), asked + (c.asks ? 1 : 0));
    }
}

TEST_F(OverviewStoreTest, BrowsingNeedsARootAndAnEmptyTrail)
{
    // Before the first report there is no root to start from, so the call does nothing.
    store.browse();
    run();
    EXPECT_TRUE(store.trail().empty());
    refreshFolder();
    // The refresh has already put the root on the trail. Browsing again must neither add it twice
    // nor ask for a second listing.
    store.browse();
    run();
    EXPECT_EQ(store.trail(), Trail { kRoot });
    EXPECT_EQ(engine.count("ls"), 1u);
}

TEST_F(OverviewStoreTest, AVanishedFolderSendsTheBrowserBackQuietly)
{
    refreshFolder();
    answerListing();
    store.open(kRoot + "/gone");
    run();
    // A folder missing from the scan counts as gone, not as an error: its step is taken off the
    // trail, the one above is listed again, and the engine's message is not shown.
    engine.finish(engine.last("ls"), "not_found", "Not in the scan.");
    run();
    EXPECT_EQ(store.trail(), Trail { kRoot });
    EXPECT_EQ(engine.last("ls").args[1], kRoot); // the root is listed again
    EXPECT_FALSE(store.failure());

    // The root itself missing is a failure.
    engine.finish(engine.last("ls"), "not_found");
    run();
    EXPECT_EQ(store.failure(), "This folder couldn't be read.");

    // On a drive scan the browser closes.
    refreshDrive();
    // The trail holds this one folder only. Unlike in a folder scan it may become empty, so the
    // missing folder closes the browser and no failure is shown.
    store.open("/gone");
    run();
    engine.finish(engine.last("ls"), "not_found");
    run();
    EXPECT_TRUE(store.trail().empty());
    EXPECT_FALSE(store.listing());
    EXPECT_FALSE(store.failure());
}

TEST_F(OverviewStoreTest, ListingFailuresAreWorded)
{
    refreshFolder();
    // An error text from the engine is passed on as it is.
    engine.finish(engine.last("ls"), "failed", "The index is damaged.");
    run();
    EXPECT_EQ(store.failure(), "The index is damaged.");

    store.open(kRoot + "/a");
    run();
    // Moving the time forward also delivers the timeout, so no run() is needed before the check.
    executor.advance(10s);
    EXPECT_EQ(store.failure(), "The engine did not answer ls in time.");
    // A timeout says nothing about whether the folder exists, so it stays on the trail, unlike one
    // answered with not_found.
    EXPECT_EQ(store.trail(), (Trail { kRoot, kRoot + "/a" }));
}

TEST_F(OverviewStoreTest, SafeCategoriesFollowTheSafeTotal)
{
    refreshDrive();
    store.loadSafeCategories();
    run();
    // The limit of 0 tells this request from the one for the totals, which asks for 1.
    EXPECT_EQ(engine.last("findings").args,
              (std::vector<std::string> { "findings", "--safety", "safe", "--limit", "0", "--scope", "drive" }));
    ASSERT_TRUE(store.safeCategories());
    std::vector<std::string> names;
    // Label and count are joined so that one comparison covers both and the order. The counts 2 +
    // 1 + 1 add up to the safe total of 4.
    for (const auto &category : *store.safeCategories())
        names.push_back(category.label + ":" + std::to_string(category.count));
    EXPECT_EQ(names, (std::vector<std::string> { "Developer:2", "App caches:1", "AI agents:1" }));
    EXPECT_EQ(store.safeCategories()->front().names, (std::vector<std::string> { "pip", "npm" }));

    // An answer that arrives after the safe total changed is not shown.
    const auto before = store.safeCategories();
    engine.hold("findings");
    store.loadSafeCategories();
    run();
    const auto late = engine.last("findings");
    // The total goes from 4 to 2 while the request for the categories is still open, so its answer
    // belongs to figures no longer shown. It is finished as failed because a failure that counted
    // would clear the categories, as the last step does.
    engine.script("findings", test::with(test::engineLine("findings.json"), "/results/totals/safe/count", 2));
    refreshDrive();
    engine.finish(late, "failed");
    run();
    EXPECT_EQ(store.safeCategories(), before);

    // A failure while the total stands clears them.
    engine.script("findings", test::ScriptedEngine::line("findings", "failed"));
    store.loadSafeCategories();
    run();
    EXPECT_FALSE(store.safeCategories());
}

TEST_F(OverviewStoreTest, SafeFindingsCarryTheWarnings)
{
    engine.script(
        "findings",
        test::with(test::engineLine("findings.json"), "/warnings", json::Json::array({ "A folder was skipped." })));
    // Empty until the callback has run, so a missing answer can be told from a failed one.
    std::optional<QueryResult<SafeFindings>> answer;
    store.safeFindings(120s, [&](QueryResult<SafeFindings> r) { answer = std::move(r); });
    run();
    ASSERT_TRUE(answer && std::holds_alternative<SafeFindings>(*answer));
    EXPECT_EQ(std::get<SafeFindings>(*answer).findings.size(), 8u);
    EXPECT_EQ(std::get<SafeFindings>(*answer).warnings, (std::vector<std::string> { "A folder was skipped." }));

    // The status is still good, but the results are a string and can't be decoded, so the callback
    // gets a failure. The answer from above is still in the variable, and std::get would throw if
    // the callback had not replaced it.
    engine.script("findings", test::with(test::engineLine("findings.json"), "/results", "no"));
    store.safeFindings(120s, [&](QueryResult<SafeFindings> r) { answer = std::move(r); });
    run();
    EXPECT_EQ(std::get<QueryFailure>(*answer).message, "The engine's answer could not be read.");
}

TEST(StorageArea, BucketsWithAPageOfTheirOwn)
{
    EXPECT_EQ(storagearea::fromBucket("applications"), StorageArea::apps);
    EXPECT_EQ(storagearea::fromBucket("app_data"), StorageArea::apps);
    EXPECT_EQ(storagearea::fromBucket("developer"), StorageArea::devTools);
    EXPECT_EQ(storagearea::fromBucket("ai_agents"), StorageArea::aiAgents);
    // A bucket without a page yields nothing, not some default area. Two buckets, applications and
    // app_data, share the apps page.
    EXPECT_EQ(storagearea::fromBucket("media"), std::nullopt);
}
