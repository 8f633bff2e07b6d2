/*
 * Follows widget data from the shared container to the entry on screen. A provider builds a
 * timeline of one entry and a reload time 900 seconds later; WidgetTimeline holds that entry and
 * rebuilds it when the time comes or when reload is called, which the tests connect to
 * ContainerWatcher's change signal. The clock and the executor are moved by hand and separately,
 * so the clock goes first and a rebuild then reads the new time. Watcher tests instead wait on the
 * real event loop with a timeout. A container write returns an error on failure, hence the
 * ASSERT_FALSE around it.
 */
#include "Disk_Sorvik_Widgets/timeline/ConfigurableProvider.h"
#include "Disk_Sorvik_Widgets/timeline/ContainerWatcher.h"
#include "Disk_Sorvik_Widgets/timeline/Provider.h"
#include "Disk_Sorvik_Widgets/timeline/WidgetTimeline.h"
#include "SorvikWidgetViews/sample/WidgetSample.h"
#include "tests/Disk_Sorvik_Widgets/HostFixture.h"

#include <QSignalSpy>
#include <QTest>

namespace sorvik {
namespace {

using std::chrono::seconds;

// Adds a sample summary whose safeBytes the test picks, so that number tells which write an entry
// was built from.
class TimelineTest : public test::HostFixture
{
protected:
    WidgetSummary summaryWithSafe(std::uint64_t safeBytes) const
    {
        WidgetSummary summary = WidgetSample::summary(m_clock.now());
        summary.safeBytes = safeBytes;
        return summary;
    }
};

TEST_F(TimelineTest, PreviewsGetTheSampleButTimelinesAreAlwaysLive)
{
    ASSERT_FALSE(container().write(summaryWithSafe(42)));
    const Provider fixed(m_clock, source());
    const ConfigurableProvider configurable(m_clock, source());
    const DiskWidgetEntry sample = WidgetSample::entry(m_clock.now());

    // The container already holds a summary with 42, yet the placeholder and preview snapshots
    // must equal the sample.
    EXPECT_EQ(fixed.placeholder(), sample);
    EXPECT_EQ(fixed.snapshot({ true }), sample);
    EXPECT_EQ(configurable.placeholder(), sample);
    EXPECT_EQ(configurable.snapshot({ ChangeOption::off }, { true }), sample);

    // A timeline ignores the preview flag, which only snapshots honour, so both passes expect the
    // live 42.
    for (const bool preview : { false, true }) {
        const Timeline timeline = fixed.timeline({ preview });
        ASSERT_EQ(timeline.entries.size(), 1u);
        EXPECT_EQ(timeline.entries[0].summary->safeBytes, 42u);
        EXPECT_EQ(timeline.entries[0].capacity, test::kFixtureDisk);
        EXPECT_EQ(timeline.entries[0].date, m_clock.now());
        EXPECT_EQ(timeline.reloadAfter, m_clock.now() + seconds(900));
    }
    EXPECT_EQ(fixed.snapshot({ false }).summary->safeBytes, 42u);
}

TEST_F(TimelineTest, PeriodFollowsTheWidgetsChangeOption)
{
    const Provider fixed(m_clock, source());
    const ConfigurableProvider configurable(m_clock, source());
    EXPECT_EQ(fixed.timeline({}).entries[0].period, ChangePeriod::week);
    // Off leaves the period empty, while a default configuration, like the provider without one,
    // gives the week.
    EXPECT_EQ(configurable.timeline({ ChangeOption::off }, {}).entries[0].period, std::nullopt);
    EXPECT_EQ(configurable.timeline({ ChangeOption::month }, {}).entries[0].period, ChangePeriod::month);
    EXPECT_EQ(configurable.snapshot({ ChangeOption::hour }, {}).period, ChangePeriod::hour);
    EXPECT_EQ(configurable.timeline({}, {}).entries[0].period, ChangePeriod::week);
}

TEST_F(TimelineTest, WithoutAGroupTheWidgetStillGetsAnEntry)
{
    LiveEntrySource noGroup = source();
    noGroup.groupInfoValue.reset();
    noGroup.snapshot = nullptr; // no container, so no reader
    // The summary does exist on disk, so the entry lacks it because the source has no reader. The
    // capacity does not come from the container and is still filled in.
    ASSERT_FALSE(container().write(summaryWithSafe(42)));
    const Timeline timeline = ConfigurableProvider(m_clock, noGroup).timeline({}, {});
    ASSERT_EQ(timeline.entries.size(), 1u);
    EXPECT_FALSE(timeline.entries[0].summary);
    EXPECT_EQ(timeline.entries[0].capacity, test::kFixtureDisk);
}

TEST_F(TimelineTest, RebuildsOnItsReloadDate)
{
    const ConfigurableProvider provider(m_clock, source());
    WidgetTimeline timeline([&] { return provider.timeline({}, {}); }, m_clock, m_executor);
    QSignalSpy changed(&timeline, &WidgetTimeline::entryChanged);
    const SystemTime start = m_clock.now();
    // The first entry is built by the constructor, before the executor has run.
    EXPECT_EQ(timeline.entry().date, start);
    EXPECT_EQ(timeline.reloadAfter(), start + seconds(900));

    // No watcher is connected here, so this write must stay unseen until the reload time.
    ASSERT_FALSE(container().write(summaryWithSafe(7)));
    m_clock.advance(seconds(899));
    m_executor.advance(seconds(899));
    EXPECT_EQ(changed.size(), 0);
    EXPECT_FALSE(timeline.entry().summary);

    m_clock.advance(seconds(1));
    m_executor.advance(seconds(1));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(timeline.entry().date, start + seconds(900));
    EXPECT_EQ(timeline.entry().summary->safeBytes, 7u);
    // The next reload counts from the rebuild: 900 + 900 = 1800 seconds after the start.
    EXPECT_EQ(timeline.reloadAfter(), start + seconds(1800));
}

TEST_F(TimelineTest, ContainerChangesRebuildTheTimelineAtOnce)
{
    ASSERT_FALSE(container().write(summaryWithSafe(1)));
    const ConfigurableProvider provider(m_clock, source());
    WidgetTimeline timeline([&] { return provider.timeline({}, {}); }, m_clock, m_executor);
    ContainerWatcher watcher(containerPath(), ContainerWatcher::widgetFiles());
    ASSERT_TRUE(watcher.isWatching());
    QObject::connect(&watcher, &ContainerWatcher::changed, &timeline, &WidgetTimeline::reload);

    // Only the clock moves, not the executor, so the reload timer cannot cause the rebuild. The
    // new date must come from the watcher.
    m_clock.advance(seconds(60));
    ASSERT_FALSE(container().write(summaryWithSafe(2))); // an atomic replace
    QTRY_COMPARE_WITH_TIMEOUT(timeline.entry().summary->safeBytes, 2u, 5000);
    EXPECT_EQ(timeline.entry().date, m_clock.now());
    EXPECT_EQ(timeline.reloadAfter(), m_clock.now() + seconds(900));

    // Losing the file is a change as well, and the rebuilt entry then has no summary.
    std::filesystem::remove(containerPath() / "summary.json");
    QTRY_VERIFY_WITH_TIMEOUT(!timeline.entry().summary, 5000);

    MonitorState off { 1, false, m_clock.now() };
    ASSERT_FALSE(container().write(off));
    QTRY_VERIFY_WITH_TIMEOUT(timeline.entry().monitorOff, 5000);
}

TEST_F(TimelineTest, WatcherReportsOnlyTheFilesTheWidgetShows)
{
    ASSERT_FALSE(container().write(summaryWithSafe(1)));
    ContainerWatcher watcher(containerPath(), ContainerWatcher::widgetFiles());
    QSignalSpy changed(&watcher, &ContainerWatcher::changed);
    ASSERT_FALSE(container().write(WidgetSample::activity(m_clock.now()))); // rewritten every minute
    m_dir.write("state/com.qetra.DiskSorvik/notes.txt", "x");
    // A report comes only after the quiet period, so waiting three of them is long enough for a
    // wrong one to show up. The wait returns false when no signal came.
    EXPECT_FALSE(changed.wait(3 * int(ContainerWatcher::kQuiet.count())));

    // Both files are among those the widget shows, and the second write follows within the quiet
    // period of the first.
    ASSERT_FALSE(container().write(WidgetSample::history(m_clock.now(), WidgetSample::usedBytes)));
    ASSERT_FALSE(container().write(summaryWithSafe(3)));
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 5000); // a burst is reported once
    EXPECT_FALSE(changed.wait(3 * int(ContainerWatcher::kQuiet.count())));
}

TEST_F(TimelineTest, WatcherWaitsForAContainerThatDoesNotExistYet)
{
    ContainerWatcher watcher(containerPath(), ContainerWatcher::widgetFiles());
    ASSERT_TRUE(watcher.isWatching());
    // Watching without the folder itself: the watcher is active but the container is not there to
    // be watched yet.
    EXPECT_FALSE(watcher.watchesFolder());
    QSignalSpy changed(&watcher, &ContainerWatcher::changed);
    ASSERT_FALSE(container().write(summaryWithSafe(5))); // creates state/ and the container
    // Folders and file appear one after another, so more than one report is allowed.
    QTRY_VERIFY_WITH_TIMEOUT(changed.size() >= 1, 5000);
    EXPECT_TRUE(watcher.watchesFolder());

    std::filesystem::remove_all(containerPath());
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.watchesFolder(), 5000);
    // Counted after the removal, which may itself have been reported, so only signals for the new
    // container satisfy the check below.
    const int before = int(changed.size());
    ASSERT_FALSE(container().write(summaryWithSafe(6)));
    QTRY_VERIFY_WITH_TIMEOUT(changed.size() > before, 5000);
    EXPECT_TRUE(watcher.watchesFolder());
}

} // namespace
} // namespace sorvik
