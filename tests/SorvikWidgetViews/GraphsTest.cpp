/*
 * Checks the geometry of three graphs as plain numbers: the hour's line, the mirrored read and
 * write graph, and the bars of a week. In the first two, values are scaled against a top and
 * placed in equal slots that fill from the right edge, so a short series leaves its gap on the
 * left. The day bars are scaled against the busiest day and are also built as widgets to check
 * their labels and accessible names.
 */
#include "SorvikWidgetViews/graphs/ActivityGraph.h"
#include "SorvikWidgetViews/graphs/DayBars.h"
#include "SorvikWidgetViews/graphs/MirroredGraph.h"

#include "tests/SorvikWidgetViews/ViewTest.h"

#include <numeric>

namespace sorvik {
namespace {

using Style = MirroredGraph::Style;
using std::chrono::hours;

TEST(ActivityGraph, NormalisesTheLastHourAgainstAQuietFloor)
{
    // No values give a single 0, and one value gets a 0 in front so that a line has two points. In
    // the busy case the highest value is the top: 1'000'000 against 4'000'000 is 0.25.
    const struct
    {
        const char *name;
        std::vector<std::uint64_t> values;
        std::vector<double> expected;
    } cases[] = {
        { "none", {}, { 0 } },
        { "one", { 2'000'000 }, { 0, 1 } },
        { "quiet", { 500'000, 1'000'000 }, { 0.5, 1 } },
        { "busy", { 1'000'000, 4'000'000 }, { 0.25, 1 } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ActivityGraph::normalized(c.values), c.expected) << c.name;

    // Ninety minutes: only the last sixty are kept, and only they set the scale.
    std::vector<std::uint64_t> ninety(90, 2'000'000);
    // If this old peak still counted, the kept values would come out at 2 / 90, about 0.02,
    // instead of 1.
    ninety[0] = 90'000'000;
    const std::vector<double> kept = ActivityGraph::normalized(ninety);
    ASSERT_EQ(kept.size(), 60u);
    EXPECT_DOUBLE_EQ(kept.front(), 1);
}

TEST(ActivityGraph, PointsSitInTheRightmostSlotsInsideTheInset)
{
    // Sixty slots have 59 gaps, so a width of 118 makes each gap 2 px. Thirty values take slots 30
    // to 59, from x = 60 to x = 118.
    const QRectF rect(0, 0, 118, 40);
    const QPainterPath thirty = ActivityGraph::path(std::vector<double>(30, 0.5), rect, false);
    EXPECT_DOUBLE_EQ(thirty.elementAt(0).x, 118.0 * 30 / 59);
    EXPECT_DOUBLE_EQ(thirty.elementAt(29).x, 118.0);
    const QPainterPath rising = ActivityGraph::path({ 0, 1 }, rect, false);
    EXPECT_DOUBLE_EQ(rising.elementAt(0).x, 118.0 * 58 / 59);
    // The inset keeps 0.75 px free at top and bottom, so 0 lies at y = 39.25 and 1 at y = 0.75.
    // The closed path below still reaches the full edge at 40.
    EXPECT_DOUBLE_EQ(rising.elementAt(0).y, 40 - 0.75);
    EXPECT_DOUBLE_EQ(rising.elementAt(1).y, 0.75);
    const QPainterPath closed = ActivityGraph::path({ 0, 1 }, rect, true);
    EXPECT_DOUBLE_EQ(closed.boundingRect().bottom(), 40);
}

TEST(MirroredGraph, DrawsOnlyTheCentreLineWithNothingToShow)
{
    const QSizeF size(280, 64);
    for (const Style style : { Style::area, Style::bars }) {
        auto s = MirroredGraph::shapes({}, {}, 28, 1e6, style, size);
        EXPECT_EQ(s.centre, QRectF(0, 31.5, 280, 1));
        EXPECT_TRUE(s.readBars.empty() && s.writeBars.empty() && s.readLine.isEmpty() && s.writeLine.isEmpty());
        // An area spreads its slots over slotCount - 1 gaps, which is 0 or less here, so there is
        // no width to work with. Bars draw nothing either.
        for (const int slotCount : { 0, 1 }) {
            s = MirroredGraph::shapes({ 5e6, 6e6 }, { 5e6, 6e6 }, slotCount, 1e6, style, size);
            EXPECT_TRUE(s.readBars.empty() && s.writeBars.empty() && s.readLine.isEmpty() && s.writeLine.isEmpty());
        }
    }
    // One value cannot make a line; the other series is drawn all the same.
    const auto single = MirroredGraph::shapes({ 5e6 }, { 1e6, 2e6 }, 28, 1e6, Style::area, size);
    EXPECT_TRUE(single.readLine.isEmpty());
    EXPECT_FALSE(single.writeLine.isEmpty());
}

TEST(MirroredGraph, BarsShareOneScaleAboutTheCentre)
{
    const QSizeF size(280, 64);
    // Ten values in 28 slots fill slots 18 to 27; a zero draws nothing and a tiny value 1 px.
    std::vector<double> reads(10, 500'000);
    // The zero leaves no bar, which shifts the later ones by one: readBars[3] below belongs to
    // reads[4].
    reads[3] = 0;
    reads[4] = 1;
    const auto s = MirroredGraph::shapes(reads, { 4e6 }, 28, 1e6, Style::bars, size);
    ASSERT_EQ(s.readBars.size(), 9u);
    // Each slot is 280 / 28 = 10 px wide and its bar leaves 1 px free on either side, so slot 18
    // starts its bar at x = 181.
    EXPECT_DOUBLE_EQ(s.readBars.front().x(), 18 * 10.0 + 1);
    EXPECT_DOUBLE_EQ(s.readBars.back().right(), 28 * 10.0 - 1);
    EXPECT_DOUBLE_EQ(s.readBars[3].height(), 1);
    EXPECT_DOUBLE_EQ(s.top, 4e6);
    // The write of 4e6 sets the top for both halves, so a read of 500'000 fills an eighth of 31.5
    // px.
    EXPECT_DOUBLE_EQ(s.readBars[0].height(), 31.5 / 8);
    EXPECT_DOUBLE_EQ(s.readBars[0].bottom(), 31.5); // reads grow up from the centre
    ASSERT_EQ(s.writeBars.size(), 1u);
    EXPECT_DOUBLE_EQ(s.writeBars[0].top(), 32.5); // writes grow down from it
    EXPECT_DOUBLE_EQ(s.writeBars[0].height(), 31.5);

    // Under the floor the floor is the top: half the floor fills half a half.
    const auto quiet = MirroredGraph::shapes({ 500'000 }, {}, 28, 1e6, Style::bars, size);
    EXPECT_DOUBLE_EQ(quiet.readBars[0].height(), 31.5 / 2);

    // Values beyond the slots neither draw nor raise the top.
    std::vector<double> many(40, 1e6);
    many[0] = 9e9;
    const auto newest = MirroredGraph::shapes(many, {}, 28, 1e6, Style::bars, size);
    EXPECT_EQ(newest.readBars.size(), 28u);
    EXPECT_DOUBLE_EQ(newest.top, 1e6);

    // An odd height rounds the centre away from zero: both halves reach 31.5 from their baselines.
    const auto odd = MirroredGraph::shapes({ 2e6 }, { 2e6 }, 28, 1e6, Style::bars, QSizeF(280, 63));
    // 63 / 2 = 31.5 rounds to 32, and the 1 px line starts half a pixel above that, at the same
    // 31.5 as for a height of 64.
    EXPECT_DOUBLE_EQ(odd.centre.y(), 31.5);
    EXPECT_DOUBLE_EQ(odd.readBars[0].top(), 0);
    EXPECT_DOUBLE_EQ(odd.writeBars[0].bottom(), 64);
}

TEST(MirroredGraph, AreasCloseAlongTheirBaselines)
{
    // Area points sit on the slot edges: 270 px over 27 gaps is 10 px, so the two reads land at x
    // = 260 and x = 270. A value of 1e6 equals the floor and fills its whole half.
    const auto s = MirroredGraph::shapes({ 0, 1e6 }, { 1e6, 0, 0 }, 28, 1e6, Style::area, QSizeF(270, 64));
    ASSERT_EQ(s.readLine.elementCount(), 2);
    EXPECT_DOUBLE_EQ(s.readLine.elementAt(0).x, 26 * 10.0);
    EXPECT_DOUBLE_EQ(s.readLine.elementAt(1).x, 270);
    EXPECT_DOUBLE_EQ(s.readLine.elementAt(1).y, 0);
    EXPECT_DOUBLE_EQ(s.writeLine.elementAt(0).y, 64);
    EXPECT_DOUBLE_EQ(s.readArea.boundingRect().bottom(), 31.5);
    EXPECT_DOUBLE_EQ(s.writeArea.boundingRect().top(), 32.5);
}

class DayBarsView : public test::ViewTest
{
protected:
    // Builds bars oldest first, the last one marked as today. Three values get the day offsets -2,
    // -1 and 0. The sizes are cast to int because unsigned arithmetic would wrap below zero.
    static std::vector<DailyActivity::Bar> week(std::vector<std::optional<std::uint64_t>> written)
    {
        const ActivityCalendar calendar(test::kZone, "en_US");
        const SystemTime today = calendar.startOfDay(now());
        std::vector<DailyActivity::Bar> bars;
        for (std::size_t i = 0; i < written.size(); ++i)
            bars.push_back(
                { *calendar.addingDays(today, int(i) - int(written.size()) + 1), written[i], i + 1 == written.size() });
        return bars;
    }
};

TEST_F(DayBarsView, HeightsFollowTheBusiestDay)
{
    // A day without a count has no height, while a counted day gets at least 2 px, even when the
    // busiest day is 0. Half of the busiest day, 400 of 800, gives 24 of 48 px.
    const struct
    {
        const char *name;
        std::vector<std::optional<std::uint64_t>> written;
        std::vector<std::optional<double>> heights;
    } cases[] = {
        { "none counted", { std::nullopt, std::nullopt }, { std::nullopt, std::nullopt } },
        { "all zero", { 0, 0 }, { 2.0, 2.0 } },
        { "double", { 400, 800, std::nullopt }, { 24.0, 48.0, std::nullopt } },
        { "tiny beside large", { 1, 1'000'000'000 }, { 2.0, 48.0 } },
        { "empty", {}, {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DayBars::barHeights(week(c.written), 48), c.heights) << c.name;
}

TEST_F(DayBarsView, ColumnsSayTheirDayAndWhatWasWritten)
{
    const WidgetPalette palette(Look::light);
    DayBars bars(week({ 3'400'000'000, std::nullopt, std::nullopt }), palette, 48,
                 ActivityCalendar(test::kZone, "en_US"));
    ASSERT_EQ(bars.columns().size(), 3);
    EXPECT_EQ(bars.columns()[0]->accessibleName(), QStringLiteral("Monday, 3.4 GB written"));
    EXPECT_EQ(bars.columns()[1]->accessibleName(), QStringLiteral("Tuesday, not counted"));
    EXPECT_EQ(bars.columns()[2]->accessibleName(), QStringLiteral("Today, not counted"));
    const auto labels = bars.columns()[2]->findChildren<PanelLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Today"));
    EXPECT_EQ(labels[0]->font().weight(), QFont::DemiBold);
    // QColor stores alpha as an integer, so 0.5 does not come back exactly.
    EXPECT_NEAR(labels[0]->color().alphaF(), 0.5, 0.01);
    EXPECT_EQ(bars.columns()[0]->findChild<PanelLabel *>()->text(), QStringLiteral("Mon"));
}

} // namespace
} // namespace sorvik
