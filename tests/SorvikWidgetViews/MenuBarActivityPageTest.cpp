/*
 * Checks the activity page of the menu bar panel by building it from a prepared state and finding
 * its child widgets by object name. Tests change one part of the sample state, such as the rates,
 * the days, the apps or the age of the hourly record, and look at the texts, graphs and
 * placeholders that result. A tap on the range picker only goes out through the callback. To show
 * another state, the tests build another page.
 */
#include "SorvikWidgetViews/pages/MenuBarActivityPage.h"

#include "SorvikWidgetViews/graphs/DayBars.h"
#include "SorvikWidgetViews/graphs/MirroredGraph.h"
#include "SorvikWidgetViews/pages/AppsUsingDiskList.h"
#include "SorvikWidgetViews/pages/RangePicker.h"
#include "SorvikWidgetViews/sample/WidgetSample.h"
#include "tests/SorvikWidgetViews/ViewTest.h"

namespace sorvik {
namespace {

using std::chrono::seconds;
using test::child;
using test::children;
using test::colorOf;
using test::text;

using test::kLightPalette;
// The sample state and the page both use this calendar, so they agree on where a day begins.
const ActivityCalendar kBerlin(test::kZone, "en_US");

class ActivityPageTest : public test::ViewTest
{
protected:
    static MenuBarPanelState sample(MenuBarActivityRange range = MenuBarActivityRange::minute)
    {
        MenuBarPanelState state = WidgetSample::panel(now(), MenuBarTab::activity, kBerlin);
        state.activityRange = range;
        return state;
    }

    static std::unique_ptr<MenuBarActivityPage> page(const MenuBarPanelState &state,
                                                     std::function<void(MenuBarActivityRange)> pick = {})
    {
        // Calling an empty std::function throws, so tests that don't care about taps get a
        // callback that does nothing.
        if (!pick)
            pick = [](MenuBarActivityRange) {
            };
        return std::make_unique<MenuBarActivityPage>(state, kLightPalette, pick, kBerlin);
    }
};

TEST_F(ActivityPageTest, LiveMinuteShowsTheNewestRates)
{
    const auto p = page(sample());
    EXPECT_EQ(text(p.get(), "activity.read.label"), QStringLiteral("Read"));
    EXPECT_EQ(text(p.get(), "activity.written.label"), QStringLiteral("Write"));
    EXPECT_EQ(text(p.get(), "activity.read.value"), QStringLiteral("300 KB/s"));
    EXPECT_EQ(text(p.get(), "activity.written.value"), QStringLiteral("1.9 MB/s"));
    // The accessible name repeats the two rates, so a screen reader gets the numbers that the
    // drawing itself cannot tell.
    EXPECT_EQ(child(p.get(), "activity.graph")->accessibleName(), QStringLiteral("Reading 300 KB/s, writing 1.9 MB/s"));
    EXPECT_EQ(child(p.get(), "activity.graph")->height(), 64);
    EXPECT_EQ(text(p.get(), "activity.axis.start"), QStringLiteral("1 min ago"));
}

TEST_F(ActivityPageTest, MinuteWithoutRatesIsMeasuring)
{
    MenuBarPanelState state = sample();
    // Without rates there is nothing to report, so the page shows a dash. A 0 would claim that the
    // disk is idle.
    state.rates.clear();
    const auto p = page(state);
    EXPECT_EQ(text(p.get(), "activity.read.value"), QStringLiteral("—"));
    EXPECT_EQ(text(p.get(), "activity.written.value"), QStringLiteral("—"));
    auto *graph = p->findChild<MirroredGraph *>("activity.graph");
    ASSERT_TRUE(graph) << "the graph still draws its centre line";
    EXPECT_EQ(graph->accessibleName(), QStringLiteral("Measuring disk activity"));
}

TEST_F(ActivityPageTest, HourUsesOnlyFreshActivity)
{
    // The limit of 180 seconds is inclusive, and a record stamped later than now counts as fresh:
    // -10 gives an updatedAt ten seconds ahead.
    const struct
    {
        const char *name;
        seconds updatedBefore;
        bool fresh;
    } cases[] = {
        { "just now", seconds(0), true },
        { "at the limit", seconds(180), true },
        { "stale", seconds(181), false },
        { "from the future", seconds(-10), true },
    };
    for (const auto &c : cases) {
        MenuBarPanelState state = sample(MenuBarActivityRange::hour);
        state.activity->updatedAt = state.now - c.updatedBefore;
        const auto p = page(state);
        EXPECT_EQ(text(p.get(), "activity.written.label"), QStringLiteral("Written")) << c.name;
        EXPECT_EQ(text(p.get(), "activity.axis.start"), QStringLiteral("1 hour ago"));
        // Graph and placeholder exclude each other. A stale record is not drawn as if it were
        // current, and its read total turns into a dash as well.
        EXPECT_EQ(child(p.get(), "activity.graph") != nullptr, c.fresh) << c.name;
        EXPECT_EQ(child(p.get(), "activity.placeholder") != nullptr, !c.fresh) << c.name;
        if (!c.fresh) {
            EXPECT_EQ(text(p.get(), "activity.read.value"), QStringLiteral("—"));
            EXPECT_EQ(text(p.get(), "activity.placeholder"), QStringLiteral("Fills in as the monitor runs."));
        }
    }
}

// The record's totals are those of its last hour, which is also what the graph draws.
TEST_F(ActivityPageTest, HourDrawsAndCountsTheLastSixtyMinutes)
{
    MenuBarPanelState state = sample(MenuBarActivityRange::hour);
    // 75 minutes at 1 MB read and 2 MB written would add up to 75 MB and 150 MB. The last sixty
    // give the 60 MB and 120 MB expected below.
    state.activity->read.assign(75, 1'000'000);
    state.activity->written.assign(75, 2'000'000);
    const auto p = page(state);
    EXPECT_EQ(text(p.get(), "activity.read.value"), QStringLiteral("60 MB"));
    EXPECT_EQ(text(p.get(), "activity.written.value"), QStringLiteral("120 MB"));
    auto *graph = p->findChild<MirroredGraph *>("activity.graph");
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->accessibleName(), QStringLiteral("Last hour, 60 MB read, 120 MB written"));
    EXPECT_EQ(graph->reads().size(), 60u);
    EXPECT_EQ(graph->writes().size(), 60u);
    EXPECT_EQ(graph->style(), MirroredGraph::Style::bars);
}

TEST_F(ActivityPageTest, DaysSectionCountsTheWeek)
{
    auto p = page(sample());
    EXPECT_EQ(text(p.get(), "activity.totals"), QStringLiteral("4.2 GB today · 38.4 GB this week"));
    auto *bars = p->findChild<DayBars *>("activity.days");
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->columns().size(), 7);
    EXPECT_FALSE(child(p.get(), "activity.countingSince")) << "every day of the week is counted";

    // Recording began three days ago.
    MenuBarPanelState recent = sample();
    // Keeps the newest three entries. The list must hold at least three for end() - 3 to be valid.
    recent.days.erase(recent.days.begin(), recent.days.end() - 3);
    // Replacing p deletes the first page with its children, so bars must not be used from here on.
    p = page(recent);
    EXPECT_EQ(text(p.get(), "activity.countingSince"), QStringLiteral("Counting since Mar 10."));
    // Today's amount stays the same, while the week adds up just the days that are left: 18.3 GB
    // instead of 38.4 GB.
    EXPECT_EQ(text(p.get(), "activity.totals"), QStringLiteral("4.2 GB today · 18.3 GB this week"));

    // Nothing counted this week.
    MenuBarPanelState none = sample();
    // With no days at all the bars and the totals are left out and a text takes their place, so no
    // zeros appear.
    none.days.clear();
    p = page(none);
    EXPECT_EQ(text(p.get(), "activity.days.empty"), QStringLiteral("Fills in as the monitor runs."));
    EXPECT_FALSE(child(p.get(), "activity.days"));
    EXPECT_FALSE(child(p.get(), "activity.totals"));
}

TEST_F(ActivityPageTest, RangePickerReportsEveryTap)
{
    // The callback writes into this vector by reference, so it is declared before the page and
    // outlives it.
    std::vector<MenuBarActivityRange> picked;
    const auto p = page(sample(), [&](MenuBarActivityRange r) { picked.push_back(r); });
    auto *picker = p->findChild<RangePicker *>("activity.range");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->accessibleName(), QStringLiteral("Time range"));
    ASSERT_EQ(picker->segments().size(), 2);
    EXPECT_EQ(picker->segments()[0]->text(), QStringLiteral("Minute"));
    EXPECT_EQ(picker->segments()[0]->size(), QSize(50, 20));
    EXPECT_TRUE(picker->segments()[0]->isChecked());
    // This segment is already checked, and a tap on it is reported all the same.
    QTest::mouseClick(picker->segments()[0], Qt::LeftButton);
    QTest::mouseClick(picker->segments()[1], Qt::LeftButton);
    EXPECT_EQ(picked, (std::vector<MenuBarActivityRange> { MenuBarActivityRange::minute, MenuBarActivityRange::hour }));
    EXPECT_TRUE(picker->segments()[0]->isChecked()) << "the owner answers with a new state";
}

TEST_F(ActivityPageTest, AppsInTheTablesOrderWithQuietRatesDashed)
{
    MenuBarPanelState state = sample();
    // The first app gets one rate on each side of the limit for being shown: 999.9 bytes per
    // second is still a dash, 1'000 reads 1 KB/s.
    state.apps[0].read = 999.9;
    state.apps[0].written = 1'000;
    const auto p = page(state);
    const auto rows = children(p.get(), "apps.row");
    ASSERT_EQ(rows.size(), 5);
    QStringList names;
    for (auto *row : rows)
        names << text(row, "apps.name");
    // Builder stays first in spite of its tiny rates and cargo stays third with 1.9 MB/s, so the
    // page keeps the given order and does not sort by rate.
    EXPECT_EQ(names, (QStringList { "Builder", "Firefox", "cargo", "Shotwell", "claude" }));
    const auto cells = children(rows[0], "apps.rate");
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(test::textOf(cells[0]), QStringLiteral("—"));
    EXPECT_EQ(colorOf(cells[0]), kLightPalette.secondaryText());
    EXPECT_EQ(test::textOf(cells[1]), QStringLiteral("1 KB/s"));
    EXPECT_EQ(colorOf(cells[1]), kLightPalette.primaryText());
    // The accessible name has no dash for a quiet rate: 999.9 is rounded to 1 KB/s there.
    EXPECT_EQ(rows[0]->accessibleName(), QStringLiteral("Builder, reading 1 KB/s, writing 1 KB/s"));
    EXPECT_EQ(text(rows[2], "apps.host"), QStringLiteral("from Terminal"));
    EXPECT_FALSE(child(rows[0], "apps.host"));
    EXPECT_EQ(rows[2]->accessibleName(), QStringLiteral("cargo from Terminal, reading 80 KB/s, writing 1.9 MB/s"));
    EXPECT_EQ(text(p.get(), "apps.note"), QStringLiteral("Only your own processes are listed."));
}

TEST_F(ActivityPageTest, AppsSayWhenMeasuringOrQuiet)
{
    MenuBarPanelState measuring = sample();
    // The sample's apps are still in the state, so this also shows that measuring takes precedence
    // over rows that could be drawn.
    measuring.appsMeasuring = true;
    auto p = page(measuring);
    EXPECT_EQ(text(p.get(), "apps.measuring"), QStringLiteral("Measuring…"));
    EXPECT_TRUE(children(p.get(), "apps.row").isEmpty()) << "rows wait until the first interval is measured";

    MenuBarPanelState quiet = sample();
    quiet.apps.clear();
    p = page(quiet);
    EXPECT_EQ(text(p.get(), "apps.none"), QStringLiteral("No app is reading or writing much right now."));
    EXPECT_EQ(text(p.get(), "apps.note"), QStringLiteral("Only your own processes are listed."));
}

} // namespace
} // namespace sorvik
