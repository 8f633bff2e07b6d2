/*
 * Checks the tiles at the top of the activity page and the grid that arranges them. The layout and
 * bar arithmetic is tested with plain numbers, and each tile is then given values directly,
 * without a model, and read back through its named child widgets. The tiles share the fixture's
 * light palette, which they take with each update. Where a figure isn't known yet, a tile must say
 * so and not show a zero.
 */
#include "tests/Disk_Sorvik/activity/ActivityViewTest.h"

#include "Disk_Sorvik/activity/HealthTile.h"
#include "Disk_Sorvik/activity/LifeBar.h"
#include "Disk_Sorvik/activity/RightNowTile.h"
#include "Disk_Sorvik/activity/TileGrid.h"
#include "Disk_Sorvik/activity/WrittenTodayTile.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikWidgetViews/graphs/DayBars.h"
#include "SorvikWidgetViews/graphs/MirroredGraph.h"

#include <QAbstractButton>
#include <QLabel>

namespace sorvik::test {
namespace {

// 700 and 440 are the smallest widths for three and two columns, both inclusive, and even a width
// of 0 keeps one column.
TEST_F(ActivityViewTest, TileGridColumnsFollowTheWidth)
{
    struct Case
    {
        double width;
        int columns;
    };
    for (const Case c : { Case { 700, 3 }, Case { 699.5, 2 }, Case { 440, 2 }, Case { 439.5, 1 }, Case { 0, 1 } })
        EXPECT_EQ(TileGrid::columns(c.width), c.columns) << c.width;
    // Three columns have two gaps of 12 between them, so 676 is divided by three. At a width of 10
    // the gaps alone don't fit, and the result stops at 0 instead of going negative.
    EXPECT_DOUBLE_EQ(TileGrid::columnWidth(700, 3, 12), (700.0 - 24) / 3);
    EXPECT_DOUBLE_EQ(TileGrid::columnWidth(10, 3, 12), 0);

    // Two columns: the third tile stands alone in the second row's left column, and the first row is
    // as tall as its taller tile.
    QWidget host;
    auto *grid = new TileGrid(12, &host);
    for (int height : { 80, 120, 60 }) {
        // The host owns each tile as its parent, so nothing here is deleted by hand.
        auto *tile = new QWidget(&host);
        tile->setFixedHeight(height);
        grid->addWidget(tile);
    }
    // A row is its first index, its number of tiles and its height. Tiles 0 and 1 share a row of
    // 120, the larger of 80 and 120, and tile 2 starts the next.
    EXPECT_EQ(grid->rows(500), (std::vector<TileGrid::Row> { { 0, 2, 120 }, { 2, 1, 60 } }));
    EXPECT_EQ(grid->heightForWidth(500), 120 + 12 + 60);
    EXPECT_EQ(grid->heightForWidth(800), 120);
    EXPECT_EQ(grid->sizeHint().width(), 700);
    grid->setGeometry(QRect(0, 0, 500, 192));
    // (500 − 12) / 2 = 244 per column, so the second column starts at 244 + 12 = 256. The second
    // row starts at 120 + 12 = 132.
    EXPECT_EQ(grid->itemAt(1)->geometry(), QRect(256, 0, 244, 120));
    EXPECT_EQ(grid->itemAt(2)->geometry(), QRect(0, 132, 244, 60));
}

// Rates are pairs of read and write, oldest first. The figures show the last pair, while the graph
// gets the whole history.
TEST_F(ActivityViewTest, RightNowShowsDashesUntilTheFirstRateAndThenTheNewest)
{
    RightNowTile tile;
    tile.setRates({}, palette);
    EXPECT_EQ(text(&tile, "rightNow.read.value"), "—");
    EXPECT_EQ(text(&tile, "rightNow.write.value"), "—");
    auto *graph = tile.findChild<MirroredGraph *>();
    EXPECT_TRUE(graph->reads().empty());

    tile.setRates({ { 100, 200 }, { 1'500'000, 42'000 } }, palette);
    EXPECT_EQ(text(&tile, "rightNow.read.value"), "1.5 MB/s");
    EXPECT_EQ(text(&tile, "rightNow.write.value"), "42 KB/s");
    EXPECT_EQ(child(&tile, "rightNow.read")->accessibleName(), "Read, 1.5 MB/s");
    EXPECT_EQ(graph->reads(), (std::vector<double> { 100, 1'500'000 }));
    EXPECT_EQ(graph->writes(), (std::vector<double> { 200, 42'000 }));
    // The slot count stays 28 with just two rates, so the graph's time scale doesn't stretch while
    // the first minute fills up.
    EXPECT_EQ(graph->slotCount(), 28);
    EXPECT_EQ(graph->style(), MirroredGraph::Style::area);
}

// Without enough earlier days to know what is usual, the tile names the first counted day instead
// of comparing.
TEST_F(ActivityViewTest, WrittenTodayComparesWithTheUsualDayOrSaysSinceWhenItCounts)
{
    const ActivityCalendar calendar("Europe/Berlin", "en_US");
    const SystemTime now = ActivityRig::startTime(calendar); // Thursday 5 March 2026
    // Takes pairs of days before today and bytes written, newest first, and walks them backwards
    // so that the result is oldest first. Reads are 0, as this tile is about writes.
    const auto days = [&](std::vector<std::pair<int, std::uint64_t>> written) {
        std::vector<DailyActivity::Day> out;
        for (auto it = written.rbegin(); it != written.rend(); ++it)
            out.push_back({ calendar.dayKey(*calendar.addingDays(now, -it->first)), 0, it->second });
        return out;
    };
    // Today plus eight earlier days of 10 GB each, so the usual day is 10 GB whatever today's
    // value is.
    const auto week = [&](std::uint64_t today) {
        std::vector<std::pair<int, std::uint64_t>> written { { 0, today } };
        for (int before = 1; before <= 8; ++before)
            written.push_back({ before, 10'000'000'000 });
        return days(written);
    };
    struct Case
    {
        const char *name;
        std::vector<DailyActivity::Day> days;
        QString value;
        QString line;
    };
    // In the second case the oldest entry is three days before March 5, hence March 2, and the
    // uncounted day between doesn't move that date. A counted day with no writes shows "0 bytes",
    // while no file shows a dash. Against the usual 10 GB, 9 GB is about usual, 23 GB is 2.3 times
    // it and 1 GB is less.
    const std::vector<Case> cases {
        { "no daily file", {}, "—", "Counting starts today." },
        { "three earlier days", days({ { 0, 1'000 }, { 1, 5 }, { 3, 5 } }), "1 KB", "Counting since Mar 2." },
        { "only today", days({ { 0, 0 } }), "0 bytes", "Counting since Mar 5." },
        { "a usual day", week(9'000'000'000), "9 GB", "About your usual (10 GB)" },
        { "a busy day", week(23'000'000'000), "23 GB", "2.3× your usual" },
        { "a quiet day", week(1'000'000'000), "1 GB", "Less than usual" },
    };
    for (const Case &c : cases) {
        WrittenTodayTile tile;
        tile.setDays(c.days, now, calendar, palette);
        EXPECT_EQ(text(&tile, "writtenToday.value"), c.value) << c.name;
        EXPECT_EQ(text(&tile, "writtenToday.comparison"), c.line) << c.name;
        auto *bars = tile.findChild<DayBars *>();
        ASSERT_TRUE(bars) << c.name;
        // Seven columns whatever the input, from no days at all to the nine that week() gives.
        EXPECT_EQ(bars->columns().size(), 7) << c.name;
    }
    WrittenTodayTile tile;
    tile.setDays({}, now, calendar, palette);
    // A day without an entry is announced as not counted, so it can't be mistaken for a day
    // without writes.
    for (QWidget *day : tile.findChild<DayBars *>()->columns())
        EXPECT_TRUE(day->accessibleName().endsWith("not counted")) << day->accessibleName().toStdString();
}

// The second argument tells whether the read has finished. A missing report means a spinner while
// it is false and the unavailable text once it is true.
TEST_F(ActivityViewTest, DiskHealthTileShowsSpinnerThenNothingAvailableOrTheReport)
{
    // Counts the calls of the tile's click action. The lambda refers to it, so it is declared
    // before the tile and outlives it.
    int shown = 0;
    HealthTile tile([&] { ++shown; });
    tile.resize(300, 160);
    tile.show();

    tile.setHealth(std::nullopt, false, palette);
    EXPECT_TRUE(child(&tile, "health.spinner")->isVisible());
    EXPECT_FALSE(child(&tile, "health.unavailable")->isVisible());
    EXPECT_FALSE(tile.button()->isVisible()) << "without a report the tile is no button";

    tile.setHealth(std::nullopt, true, palette);
    EXPECT_FALSE(child(&tile, "health.spinner")->isVisible());
    EXPECT_EQ(text(&tile, "health.unavailable"), "Health isn’t available for this drive.");
    EXPECT_TRUE(child(&tile, "health.unavailable")->isVisible());

    struct Case
    {
        DriveHealth health;
        QString status;
        QString life;
        QString summary;
        double share;
        QColor dot;
    };
    // A new drive that reports no temperature: its summary must end after the written amount,
    // without a trailing dot.
    DriveHealth cool = drive(0);
    cool.temperatureCelsius.reset();
    // The bar's share is the percentage over 100, limited to 1, so 140% fills the bar while the
    // text still says 140%. Warning bit 0x04 outweighs the wear: at 20% used the drive still needs
    // attention, with the red dot.
    const std::vector<Case> cases {
        { drive(3), "Healthy", "3% of rated life used", "12.34 TB written over its life · 41 °C", 0.03,
          palette.decrease },
        { cool, "Healthy", "0% of rated life used", "12.34 TB written over its life", 0, palette.decrease },
        { drive(140), "Past rated life", "140% of rated life used", "12.34 TB written over its life · 41 °C", 1,
          palette.increase },
        { drive(20, 0x04), "Needs attention", "20% of rated life used", "12.34 TB written over its life · 41 °C", 0.2,
          Theme::chipText(ChipTone::bad).resolve(Look::light) },
    };
    for (const Case &c : cases) {
        // One tile is reused for all reports and comes from the unavailable state, so each update
        // has to replace everything the last one showed.
        tile.setHealth(c.health, true, palette);
        EXPECT_EQ(text(&tile, "health.status"), c.status);
        EXPECT_EQ(text(&tile, "health.life"), c.life);
        EXPECT_EQ(text(&tile, "health.summary"), c.summary);
        EXPECT_DOUBLE_EQ(tile.findChild<LifeBar *>()->share(), c.share);
        EXPECT_EQ(HealthTile::statusColor(c.health.status().kind, palette), c.dot);
        EXPECT_FALSE(child(&tile, "health.unavailable")->isVisible());
    }
    ASSERT_TRUE(tile.button()->isVisible());
    EXPECT_EQ(tile.button()->accessibleDescription(), "Shows the drive's details");
    // A point low on the left of the 300 × 160 tile, away from its middle, so the button has to
    // cover the tile and not just its text.
    QTest::mouseClick(tile.button(), Qt::LeftButton, {}, QPoint(20, 120));
    EXPECT_EQ(shown, 1) << "a click anywhere on the tile";
}

// Any use above zero gets at least 3 px: 0.01 × 200 would be 2. Zero stays empty, so the sliver
// always means some use, and 1.4 × 200 = 280 stops at the full 200.
TEST_F(ActivityViewTest, LifeBarShowsASliverForAnyUseAndNeverOverflows)
{
    struct Case
    {
        double share;
        double width;
    };
    for (const Case c : { Case { 0, 0 }, Case { 0.01, 3 }, Case { 0.5, 100 }, Case { 1, 200 }, Case { 1.4, 200 } })
        EXPECT_DOUBLE_EQ(LifeBar::fillWidth(c.share, 200), c.width) << c.share;
}

} // namespace
} // namespace sorvik::test
