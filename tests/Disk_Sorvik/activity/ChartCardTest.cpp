/*
 * Checks the chart card from its geometry up to its behavior on screen. The static functions that
 * map a pointer position to a point, a marker and a tip are tested with plain numbers, and then
 * real cards over an ActivityRig are checked for the stored range, the totals and hovering. A
 * click on the picker goes to the model, which stores the range, and the card shows it after a
 * refresh. One test connects rangeChanged to that refresh, and the others call it by hand.
 */
#include "tests/Disk_Sorvik/activity/ActivityViewTest.h"

#include "Disk_Sorvik/activity/ActivityChartCard.h"
#include "SorvikWidgetViews/graphs/MirroredGraph.h"

#include <QLabel>

using namespace std::chrono_literals;

namespace sorvik::test {
namespace {

// Fills in only the two counts that the hover geometry uses. The points themselves are default
// values.
ActivitySeries seriesOf(std::int64_t positions, std::size_t points)
{
    ActivitySeries series;
    series.slotCount = positions;
    series.points.resize(points);
    return series;
}

// Points are aligned to the right, so the slot under the pointer is reduced by the number of empty
// slots. With 10 points in 28 slots, x = 185 is slot 18, and 18 − 18 gives point 0, while x = 50
// is slot 5, which is empty. The right edge is exclusive, and zero slots must give no point
// instead of a division by zero.
TEST_F(ActivityViewTest, HoverFindsThePointUnderThePointerAndKeepsTheTipInside)
{
    const ActivitySeries tenOf28 = seriesOf(28, 10);
    struct Case
    {
        const char *name;
        ActivitySeries series;
        double x;
        std::optional<int> point;
    };
    // 280 px wide: 10 px per slot; 10 points take the last 10 of 28 slots.
    const std::vector<Case> cases {
        { "an empty slot on the left", tenOf28, 50, std::nullopt },
        { "the first point", tenOf28, 185, 0 },
        { "the last point", tenOf28, 279.9, 9 },
        { "past the edge", tenOf28, 280, std::nullopt },
        { "no points at all", seriesOf(60, 0), 140, std::nullopt },
        { "no slots", seriesOf(0, 0), 10, std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ActivityChartCard::pointAt(c.x, 280, c.series), c.point) << c.name;
    // The marker sits in the middle of its slot: (18 + 0.5) × 10 = 185.
    EXPECT_DOUBLE_EQ(ActivityChartCard::markerX(0, 280, tenOf28), 185);
    // The tip starts 8 px to the right of the marker but no further right than W − 150. Here 193
    // is cut to 130, and below 20 + 8 = 28 fits easily within 450.
    EXPECT_DOUBLE_EQ(ActivityChartCard::tipLeft(185, 280), 130) << "stops at W − 150 near the right edge";
    EXPECT_DOUBLE_EQ(ActivityChartCard::tipLeft(20, 600), 28);
    EXPECT_DOUBLE_EQ(ActivityChartCard::tipLeft(20, 100), -50) << "a narrow graph: W − 150 wins";
}

// With nothing stored, or a value that names no range such as the empty string, the card falls
// back to the hour: segment 1 with 60 slots.
TEST_F(ActivityViewTest, ChartShowsTheStoredRangeAndAPickIsStored)
{
    struct Case
    {
        std::optional<std::string> stored;
        int segment;
        std::size_t labels;
        std::int64_t positions;
    };
    for (const Case &c : { Case { std::nullopt, 1, 5, 60 }, Case { "minute", 0, 2, 28 }, Case { "day", 2, 5, 24 },
                           Case { "week", 3, 7, 168 }, Case { "month", 4, 5, 30 }, Case { "", 1, 5, 60 } }) {
        // A rig for each case keeps the settings apart. The range is stored before the card is
        // built, because the card is checked without any refresh.
        ActivityRig rig;
        if (c.stored)
            rig.settings.set(activityrange::defaultsKey, *c.stored);
        ActivityChartCard card(*rig.model);
        const std::string name = c.stored.value_or("(none)");
        EXPECT_EQ(card.picker()->selected(), c.segment) << name;
        EXPECT_EQ(card.axisLabels().size(), qsizetype(c.labels)) << name;
        EXPECT_EQ(card.series().slotCount, c.positions) << name;
        EXPECT_EQ(card.findChild<MirroredGraph *>()->slotCount(), c.positions) << name;
    }

    ActivityRig rig;
    ActivityChartCard card(*rig.model);
    // This connection is what brings the card up to date after the click. The setting is checked
    // right away, and the picker and labels after events have been processed.
    QObject::connect(rig.model.get(), &ActivityModel::rangeChanged, &card, &ActivityChartCard::refresh);
    QTest::mouseClick(card.picker()->segments()[3], Qt::LeftButton);
    EXPECT_EQ(rig.settings.string(activityrange::defaultsKey), "week");
    QCoreApplication::processEvents();
    EXPECT_EQ(card.picker()->selected(), 3);
    EXPECT_EQ(card.axisLabels().last()->text(), "Today");
    // The alignment may also carry vertical flags, so they are masked off before comparing. The
    // outer labels align with the graph's edges and those between are centered.
    EXPECT_EQ(card.axisLabels().last()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(card.axisLabels().first()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(card.axisLabels()[1]->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

// The same model feeds both readings. The minute shows the latest rate, and the hour adds up the
// minutes file: 60 minutes of 6 MB give the 360 MB read.
TEST_F(ActivityViewTest, TheMinuteShowsRatesAndOtherRangesShowBytes)
{
    ActivityRig rig;
    rig.writeMinutes(rig.start, 6'000'000);
    rig.settings.set(activityrange::defaultsKey, std::string("minute"));
    rig.model->startSampling();
    rig.run();
    rig.advance(4s);
    ActivityChartCard card(*rig.model);
    EXPECT_EQ(card.totals()->text(),
              "Now: <span style=\"font-weight:600\">2 MB/s</span> read · "
              "<span style=\"font-weight:600\">1 MB/s</span> written");
    // The accessible name carries the same figures without the markup and says "read" and
    // "written" in a plain sentence.
    EXPECT_EQ(card.graphArea()->accessibleName(), "Now: 2 MB/s read, 1 MB/s written");

    rig.model->setRange(ActivityRange::hour);
    card.refresh();
    EXPECT_EQ(card.graphArea()->accessibleName(), "Last hour: 360 MB read, 180 MB written");
    EXPECT_EQ(card.findChild<MirroredGraph *>()->style(), MirroredGraph::Style::bars);
}

// 20 s give ten rates, one every 2 s, which take slots 18 to 27 of 28. Slot 5 is therefore empty,
// and 27.5 slots is the middle of the last one, point 9.
TEST_F(ActivityViewTest, HoveringAPointShowsAMarkerAndATipThatAPickRemoves)
{
    ActivityRig rig;
    rig.settings.set(activityrange::defaultsKey, std::string("minute"));
    rig.model->startSampling();
    rig.run();
    rig.advance(20s); // ten rates
    ActivityChartCard card(*rig.model);
    card.resize(600, 320);
    card.show();
    card.refresh();
    ASSERT_EQ(card.series().points.size(), 10u);
    // Measured after the card has been resized and shown, since the slot positions below depend on
    // the graph's real width.
    const double width = card.graphArea()->width();
    const double slot = width / 28;

    QTest::mouseMove(card.graphArea(), QPoint(int(slot * 5), 80));
    EXPECT_FALSE(card.hovered()) << "an empty slot on the left";
    EXPECT_FALSE(card.tip()->isVisible());

    QTest::mouseMove(card.graphArea(), QPoint(int(slot * 27.5), 80));
    ASSERT_EQ(card.hovered(), 9);
    ASSERT_TRUE(card.tip()->isVisible());
    QStringList lines;
    for (QLabel *line : card.tip()->findChildren<QLabel *>())
        lines << line->text();
    // The time has a narrow no-break space before PM, written as an escape because it looks like
    // an ordinary space.
    EXPECT_EQ(lines, (QStringList { QString::fromUtf8("2:30\u202fPM"), "2 MB/s read", "1 MB/s written" }));
    EXPECT_LE(card.tip()->x(), width - ActivityChartCard::kTipRoom);

    // Point 9 belongs to the old range, so keeping the hover would leave a marker and a tip for
    // data that is no longer drawn.
    QTest::mouseClick(card.picker()->segments()[1], Qt::LeftButton);
    card.refresh();
    EXPECT_FALSE(card.hovered());
    EXPECT_FALSE(card.tip()->isVisible());
}

} // namespace
} // namespace sorvik::test
