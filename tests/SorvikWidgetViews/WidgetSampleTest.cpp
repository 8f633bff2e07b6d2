/*
 * Holds the sample data to exact figures, since the content tests build their expectations on the
 * same entry, summary and history. The tests ask WidgetSample for one piece at a time, passing a
 * fixed time so that nothing depends on the real clock. Where a series is made by calculation,
 * they pin its ends, peak or length rather than each value.
 */
#include "SorvikWidgetViews/sample/WidgetSample.h"

#include "tests/SorvikWidgetViews/ViewTest.h"

#include <algorithm>

namespace sorvik {
namespace {

using std::chrono::seconds;

class WidgetSampleTest : public test::ViewTest
{
};

TEST_F(WidgetSampleTest, ActivitySeriesEndExactlyOnTheirLastValues)
{
    const DiskActivity activity = WidgetSample::activity(now());
    EXPECT_EQ(activity.updatedAt, now());
    EXPECT_EQ(activity.lastMinute, now());
    // Both sizes are asserted first: the iterator arithmetic below would run outside a shorter
    // vector.
    ASSERT_EQ(activity.read.size(), 60u);
    ASSERT_EQ(activity.written.size(), 60u);
    const std::vector<std::uint64_t> readStart(activity.read.begin(), activity.read.begin() + 3);
    const std::vector<std::uint64_t> readEnd(activity.read.end() - 5, activity.read.end());
    const std::vector<std::uint64_t> writtenEnd(activity.written.end() - 5, activity.written.end());
    EXPECT_EQ(readStart, (std::vector<std::uint64_t> { 26'734'828, 30'676'373, 32'648'894 }));
    // The last value must be exactly 56,000,000, with no rounding left over from the calculated
    // ones before it.
    EXPECT_EQ(readEnd, (std::vector<std::uint64_t> { 22'245'603, 34'137'448, 43'613'535, 50'609'780, 56'000'000 }));
    EXPECT_EQ(writtenEnd, (std::vector<std::uint64_t> { 8'157'778, 8'884'168, 10'333'266, 12'621'299, 15'590'000 }));
    EXPECT_EQ(activity.written[0], 6'734'383u);
    EXPECT_EQ(activity.written[1], 6'037'166u);
}

// The figures have to agree: 334.6 GB then plus 12.4 GB is 347 GB now, which with 153 GB free
// makes 500. The ratio is taken against the earlier use, 12.4 / 334.6 = 0.03706. Hour and month
// are present in the list but have no change to report.
TEST_F(WidgetSampleTest, HistoryGrewByTwelveGigabytesThisWeek)
{
    const UsageHistory history = WidgetSample::history(now(), WidgetSample::usedBytes);
    ASSERT_EQ(history.changes.size(), 4u);
    const UsageHistory::Change *week = history.change(ChangePeriod::week);
    ASSERT_TRUE(week);
    EXPECT_EQ(week->changeBytes, 12'400'000'000);
    EXPECT_EQ(week->usedBytesThen, 334'600'000'000u);
    EXPECT_NEAR(*week->changeRatio, 0.03706, 0.00001);
    EXPECT_TRUE(week->exact);
    EXPECT_EQ(history.volume.freeBytes, 153'000'000'000u);
    EXPECT_FALSE(history.change(ChangePeriod::hour)->changeBytes);
    EXPECT_FALSE(history.change(ChangePeriod::month)->changeBytes);
}

// The panel's data is not the widget's: its safe bytes differ, and its history has a month change
// of 25 GB where the plain history has none.
TEST_F(WidgetSampleTest, PanelStateOnTheAskedTabWithItsOwnCleanSummary)
{
    const MenuBarPanelState state = WidgetSample::panel(now(), MenuBarTab::clean);
    EXPECT_EQ(state.tab, MenuBarTab::clean);
    ASSERT_TRUE(state.summary);
    EXPECT_EQ(state.summary->safeBytes, 6'800'000'000u);
    EXPECT_NE(state.summary->safeBytes, WidgetSample::summary(now()).safeBytes);
    EXPECT_EQ(state.summary->scannedAt, now() - seconds(7200));
    ASSERT_TRUE(state.summary->cleanCategories);
    EXPECT_EQ(state.summary->cleanCategories->size(), 4u);
    ASSERT_TRUE(state.summary->trash);
    EXPECT_EQ(state.summary->trash->count, 148u);
    EXPECT_EQ(state.history->change(ChangePeriod::month)->changeBytes, 25'000'000'000);
    EXPECT_EQ(state.volumes.size(), 1u);
    EXPECT_TRUE(state.volumes[0].isEjectable);
    EXPECT_EQ(state.apps.size(), 5u);
    EXPECT_EQ(state.maxHeight, 640);
}

TEST_F(WidgetSampleTest, LiveRatesBurstInTheMiddle)
{
    const auto rates = WidgetSample::liveRates();
    ASSERT_EQ(rates.size(), 28u);
    // max_element returns the first of equal maxima, so index 14 of 28 is where the peak is first
    // reached.
    const auto peak =
        std::max_element(rates.begin(), rates.end(), [](const auto &a, const auto &b) { return a.read < b.read; });
    EXPECT_EQ(peak - rates.begin(), 14);
    EXPECT_DOUBLE_EQ(peak->read, 38'400'000);
    EXPECT_DOUBLE_EQ(rates[22].read, 4'650'000);
    EXPECT_DOUBLE_EQ(rates[0].written, 900'000);
    EXPECT_DOUBLE_EQ(rates[1].written, 1'420'000);
}

// Stepping back by 24 hours would lose a day: 48 hours before 00:30 on 1 April is 23:30 on 29
// March, because 30 March had only 23 hours. The keys must still name eight days in a row, oldest
// first and today last.
TEST_F(WidgetSampleTest, DaysAreCalendarDaysAcrossAClockChange)
{
    const ActivityCalendar berlin(test::kZone, "en_US");
    // Two days after Berlin's clocks went forward on 30 March 2025.
    const SystemTime april = SystemTime(std::chrono::milliseconds(
        QDateTime(QDate(2025, 4, 1), QTime(0, 30), QTimeZone(test::kZone)).toMSecsSinceEpoch()));
    const auto days = WidgetSample::days(april, berlin);
    ASSERT_EQ(days.size(), 8u);
    const std::vector<std::string> keys { "2025-03-25", "2025-03-26", "2025-03-27", "2025-03-28",
                                          "2025-03-29", "2025-03-30", "2025-03-31", "2025-04-01" };
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(days[i].day, keys[i]);
    // One byte under 16.8 GB: the test pins the whole-number result exactly, so a change in how it
    // is rounded will show here.
    EXPECT_EQ(days[4].read, 16'799'999'999u);
    EXPECT_EQ(days[4].written, 5'600'000'000u);
    EXPECT_EQ(days[7].written, 4'200'000'000u);
}

} // namespace
} // namespace sorvik
