// The app's writer of the widget files: monitor.json when the monitor is switched, summary.json once a
// drive scan's figures settle (and only when they changed), history.json after each new summary, and
// nothing from a folder scan or a failed answer.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScriptedEngine.h"
#include "tests/support/TempDir.h"

#include "Disk_Sorvik/app/WidgetSync.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/monitor/MonitorStore.h"
#include "SorvikKit/overview/OverviewStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "shared/settings/MemorySettingsStore.h"

#include <map>
#include <set>

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

struct LoginItems final : MonitorService
{
    bool isSupported() const override { return true; }
    MonitorStatus status() const override { return MonitorStatus::enabled; }
    std::optional<std::string> registerItem() override { return std::nullopt; }
    std::optional<std::string> unregisterItem() override { return std::nullopt; }
};

TrashListing trash(std::int64_t count, std::uint64_t bytes)
{
    TrashListing listing;
    listing.count = count;
    listing.allocatedBytes = bytes;
    return listing;
}

json::Json totals(std::uint64_t bytes, std::uint64_t count)
{
    auto line = test::engineLine("findings.json");
    line["results"]["totals"]["safe"] = { { "allocated_bytes", bytes }, { "count", count } };
    return line;
}

class WidgetSyncTest : public ::testing::Test
{
protected:
    WidgetSyncTest()
    {
        engine.script("scan", test::engineLine("scan-report.json"));
        engine.script("breakdown", test::engineLine("breakdown.json"));
        engine.script("findings", test::engineLine("findings.json"));
        engine.script("history", test::engineLine("history.json"));
    }

    void run() { executor.runUntilIdle(); }
    // The figures settle: the quiet spell passes and every answer arrives.
    void settle()
    {
        run();
        executor.advance(WidgetSync::kSettle);
        run();
    }
    // A finished drive scan whose overview has loaded.
    void scanned()
    {
        scan.scan();
        run();
        ASSERT_TRUE(scan.report().has_value());
        overview.refresh(scan.report(), scan.scope());
        settle();
    }
    std::size_t widgetFetches() const
    {
        std::size_t fetches = 0;
        for (const auto &request : engine.requests()) {
            const auto limit = std::find(request.args.begin(), request.args.end(), "--limit");
            fetches += request.command() == "findings" && limit != request.args.end() && *std::next(limit) == "0";
        }
        return fetches;
    }
    std::optional<WidgetSummary> summary() const { return files().readSummary(); }
    SharedFiles files() const { return SharedFiles { container.path() }; }

    test::ManualExecutor executor;
    test::ScriptedEngine engine { executor };
    test::FakeClock clock;
    MemorySettingsStore settings;
    JobCenter jobs;
    LoginItems loginItems;
    ScanStore scan { engine.client(), settings, executor, clock, &jobs };
    OverviewStore overview { engine.client(), executor };
    MonitorStore monitor { loginItems, settings, executor, executor };
    test::TempDir container;
    bool hasContainer = true;
    WidgetSync sync { scan,
                      overview,
                      monitor,
                      engine.client(),
                      [this] { return hasContainer ? std::optional(files()) : std::nullopt; },
                      clock,
                      executor };
};

} // namespace

TEST_F(WidgetSyncTest, MonitorStateIsWrittenOnEachSwitchButNotAtStart)
{
    run();
    EXPECT_EQ(files().readMonitorState(), std::nullopt);
    monitor.syncRegistration(std::nullopt);
    run();
    ASSERT_TRUE(files().readMonitorState());
    EXPECT_TRUE(files().readMonitorState()->isOn);
    EXPECT_EQ(files().readMonitorState()->updatedAt, clock.now());

    monitor.setOn(false);
    run();
    EXPECT_FALSE(files().readMonitorState()->isOn);
    clock.advance(5s);
    monitor.setOn(true);
    run();
    EXPECT_TRUE(files().readMonitorState()->isOn);
    EXPECT_EQ(files().readMonitorState()->updatedAt, clock.now());
}

TEST_F(WidgetSyncTest, SummaryAndHistoryFollowADriveScan)
{
    scanned();
    const auto written = summary();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->volumeName, "Computer");
    EXPECT_EQ(written->totalBytes, 270'553'174'016u);
    EXPECT_EQ(written->hiddenBytes, 46'612'480u);
    EXPECT_EQ(written->safeBytes, 4'328'521'728u);
    EXPECT_EQ(written->safeCount, 4u);
    ASSERT_FALSE(written->categories.empty());
    EXPECT_TRUE(std::is_sorted(written->categories.begin(), written->categories.end(),
                               [](const auto &a, const auto &b) { return a.bytes > b.bytes; }));
    ASSERT_TRUE(written->cleanCategories);
    EXPECT_FALSE(written->cleanCategories->empty());
    EXPECT_EQ(widgetFetches(), 1u);
    EXPECT_EQ(engine.count("history"), 1u);
    ASSERT_TRUE(files().readHistory());
    EXPECT_EQ(files().readHistory()->writtenAt, clock.now());

    // The same figures again write nothing and ask for nothing.
    overview.refresh(scan.report(), scan.scope());
    settle();
    EXPECT_EQ(widgetFetches(), 1u);
    EXPECT_EQ(engine.count("history"), 1u);
}

// A scan that ends while another page is shown (nothing else reloads the overview's figures) still reaches
// the widget files, with one reload of its figures, as one that ends with the overview shown does.
TEST_F(WidgetSyncTest, SummaryFollowsEachScanWhateverPageIsShown)
{
    const auto scannedAt = [this] {
        return json::dateFromUnixMs(static_cast<double>(scan.report()->startedAtUnixMs));
    };
    scan.scan();
    settle(); // the scan's figures are reloaded
    settle(); // and written
    ASSERT_TRUE(summary());
    EXPECT_EQ(summary()->scannedAt, scannedAt());
    EXPECT_EQ(summary()->safeCount, 4u);
    EXPECT_EQ(engine.count("breakdown"), 1u);
    EXPECT_EQ(engine.count("history"), 1u);

    // With the overview's page shown, it reloads the figures for a new report at once; that is not doubled.
    QObject::connect(&scan, &ScanStore::reportChanged, &overview,
                     [this] { overview.refresh(scan.report(), scan.scope()); });
    engine.script("scan", test::with(test::engineLine("scan-report.json"), "/started_at_unix_ms", 1'797'400'000'000));
    scan.scan();
    settle();
    settle();
    EXPECT_EQ(summary()->scannedAt, scannedAt());
    EXPECT_EQ(engine.count("breakdown"), 2u);
    EXPECT_EQ(engine.count("history"), 2u);
}

// A new scan's date is never written beside the figures of the scan before it, however long the engine
// takes to answer for the new one.
TEST_F(WidgetSyncTest, ASlowReloadWritesNothingUntilTheNewFiguresArrive)
{
    engine.script("findings", totals(0, 0)); // nothing safe to clean: no rows to fetch before a write
    scanned();
    ASSERT_TRUE(summary());
    const auto before = *summary();

    QObject::connect(&scan, &ScanStore::reportChanged, &overview,
                     [this] { overview.refresh(scan.report(), scan.scope()); });
    engine.script("scan", test::with(test::engineLine("scan-report.json"), "/started_at_unix_ms", 1'797'400'000'000));
    engine.hold("findings");
    scan.scan();
    settle();
    settle();
    EXPECT_EQ(summary(), before) << "the new date went out with the old scan's figures";

    for (const auto &request : engine.waiting())
        if (request.command() == "findings")
            engine.answer(request, totals(9'000, 7));
    engine.script("findings", totals(9'000, 7));
    settle();
    settle();
    ASSERT_TRUE(summary());
    EXPECT_EQ(summary()->scannedAt, json::dateFromUnixMs(1'797'400'000'000.0));
    EXPECT_EQ(summary()->safeCount, 7u);
}

TEST_F(WidgetSyncTest, TrashChangeRewritesTheSummaryWithItsOwnTime)
{
    scanned();
    clock.advance(1min);
    sync.trashChanged(trash(3, 5'000'000));
    settle();
    ASSERT_TRUE(summary()->trash);
    EXPECT_EQ(*summary()->trash, (WidgetSummary::Trash { 5'000'000, 3, clock.now() }));
    EXPECT_EQ(engine.count("history"), 2u);

    // A reload of the same Trash keeps its time and writes nothing; an unloaded listing changes nothing.
    const auto checkedAt = clock.now();
    clock.advance(1min);
    sync.trashChanged(trash(3, 5'000'000));
    sync.trashChanged(std::nullopt);
    settle();
    EXPECT_EQ(summary()->trash->checkedAt, checkedAt);
    EXPECT_EQ(engine.count("history"), 2u);

    sync.trashChanged(trash(0, 0));
    settle();
    EXPECT_EQ(*summary()->trash, (WidgetSummary::Trash { 0, 0, clock.now() }));
}

TEST_F(WidgetSyncTest, CleanupShowsInTheNextSummaryWithOneFetchOfItsRows)
{
    scanned();
    // After a cleanup the overview reloads a smaller safe total; several reloads settle into one write.
    engine.script("findings", totals(1'000'000, 1));
    overview.refresh(scan.report(), scan.scope());
    run();
    overview.refresh(scan.report(), scan.scope());
    settle();
    EXPECT_EQ(summary()->safeBytes, 1'000'000u);
    EXPECT_EQ(summary()->safeCount, 1u);
    EXPECT_EQ(widgetFetches(), 2u);
    EXPECT_EQ(engine.count("history"), 2u);

    // Everything safe cleaned: no rows to fetch.
    engine.script("findings", totals(0, 0));
    overview.refresh(scan.report(), scan.scope());
    settle();
    EXPECT_EQ(summary()->safeCount, 0u);
    EXPECT_EQ(summary()->cleanCategories, std::vector<WidgetSummary::CleanCategory> {});
    EXPECT_EQ(widgetFetches(), 2u);
}

TEST_F(WidgetSyncTest, FailedRowsAreNotFetchedAgainForTheSameFigures)
{
    engine.hold("findings");
    engine.scriptOnce("findings", test::engineLine("findings.json")); // the overview's totals
    engine.scriptOnce("findings", test::ScriptedEngine::line("findings", "failed", "Rules broke."));
    scanned();
    ASSERT_TRUE(summary());
    EXPECT_EQ(summary()->cleanCategories, std::nullopt);
    engine.script("findings", test::engineLine("findings.json"));
    overview.refresh(scan.report(), scan.scope());
    settle();
    EXPECT_EQ(widgetFetches(), 1u);
}

TEST_F(WidgetSyncTest, HistoryIsNeverWrittenFromAFailedOrForeignAnswer)
{
    struct Case
    {
        const char *name;
        json::Json answer;
    };
    const Case cases[] = {
        { "failed", test::ScriptedEngine::line("history", "failed", "No history yet.") },
        { "failed, with figures", test::with(test::engineLine("history.json"), "/status", "failed") },
        { "another engine version", test::with(test::engineLine("history.json"), "/schema_version", 6) },
        { "unreadable", test::without(test::engineLine("history.json"), "/results/volume") },
    };
    std::int64_t written = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        engine.script("history", c.answer);
        // Each new summary asks for the history once.
        if (written == 0)
            scanned();
        sync.trashChanged(trash(++written, 1'000));
        settle();
        EXPECT_EQ(engine.count("history"), static_cast<std::size_t>(written) + 1);
        EXPECT_TRUE(summary());
        EXPECT_FALSE(std::filesystem::exists(container / "history.json"));
    }
}

TEST_F(WidgetSyncTest, NothingIsWrittenForAFolderScanOrAFailedOverview)
{
    scanned();
    const auto before = summary();
    ASSERT_TRUE(before);
    // A new drive scan whose breakdown failed: the overview keeps the older scan's figures, which must
    // not go out under the new scan's date.
    engine.script("scan", test::with(test::engineLine("scan-report.json"), "/started_at_unix_ms", 1'797'400'000'000));
    engine.script("breakdown", test::ScriptedEngine::line("breakdown", "failed", "Index damaged."));
    scan.scan();
    run();
    overview.refresh(scan.report(), scan.scope());
    settle();
    ASSERT_TRUE(overview.failure());
    EXPECT_EQ(summary(), before);

    // A folder scan never touches the drive's summary.
    engine.script("breakdown", test::engineLine("breakdown.json"));
    engine.script("report", test::engineLine("report.json"));
    scan.select(ScanScope::forFolder("/home/ana/Projects"), false);
    run();
    overview.refresh(scan.report(), scan.scope());
    settle();
    EXPECT_EQ(summary(), before);
}

TEST_F(WidgetSyncTest, WithoutAContainerNothingIsWrittenAndItIsTriedAgain)
{
    hasContainer = false;
    scanned();
    EXPECT_FALSE(summary());
    EXPECT_EQ(engine.count("history"), 0u);
    hasContainer = true;
    sync.trashChanged(trash(1, 10));
    settle();
    EXPECT_TRUE(summary());
}

// A row names a finding by its tool, else by the installed app its folder is named after, else by its
// title.
TEST_F(WidgetSyncTest, SafeToCleanRowsNameTheInstalledAppBeforeTheTitle)
{
    test::TempDir data;
    data.write("applications/org.example.Maps.desktop", "[Desktop Entry]\nType=Application\nName=Maps\n");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.path().string()));
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString((data.path() / "none").string()));
    auto line = test::engineLine("findings.json");
    line["results"]["findings"][1]["path"]["display"] = "/home/ana/.npm/org.example.Maps"; // npm's
    line["results"]["findings"][3]["path"]["display"] = "/home/ana/.cache/org.example.Maps"; // "Thumbnails"
    engine.script("findings", line);
    scanned();
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");

    const auto written = summary();
    ASSERT_TRUE(written && written->cleanCategories);
    std::map<std::string, std::set<std::string>> names;
    for (const auto &row : *written->cleanCategories)
        names[row.id].insert(row.names.begin(), row.names.end());
    EXPECT_EQ(names["app_cache"], std::set<std::string> { "Maps" });
    EXPECT_EQ(names["developer"], (std::set<std::string> { "pip", "npm" }));
    EXPECT_EQ(names["ai_agents"], std::set<std::string> { "Codex" });
}
