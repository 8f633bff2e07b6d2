// The usage ring: the used share in its middle (never 100 % while space is free), what pointing at a
// slice shows, and the shapes of its edge cases (empty disk, a sliver of use, a full disk, a slice
// thinner than the gap).

#include "tests/support/QtApplication.h"

#include "Disk_Sorvik/overview/HoveredSegment.h"
#include "Disk_Sorvik/overview/SegmentBar.h"
#include "Disk_Sorvik/overview/UsageRing.h"
#include "shared/text/Format.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace sorvik;

namespace {

ScanReport::Capacity capacity(std::uint64_t used, std::uint64_t total)
{
    return { "disk", total, used, total - used, std::nullopt };
}

UsageSegment slice(const std::string &id, std::uint64_t bytes, double fraction)
{
    return { id, UsageSegment::Kind::forBucket(id), "Label " + id, bytes, fraction };
}

// A point on the ring's centre line at a position clockwise from the top.
QPointF onRing(double position)
{
    const double angle = 2 * std::numbers::pi * position;
    return { 48 + 42 * std::sin(angle), 48 - 42 * std::cos(angle) };
}

void moveTo(QWidget &ring, QPointF at)
{
    QMouseEvent move(QEvent::MouseMove, at, ring.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&ring, &move);
}

TEST(UsageRing, UsedShareText)
{
    EXPECT_EQ(UsageRing::usedText(capacity(0, 0)), "0%");
    EXPECT_EQ(UsageRing::usedText(capacity(999, 1000)), "99%") << "not full while a byte is free";
    EXPECT_EQ(UsageRing::usedText(capacity(1000, 1000)), "100%");
    EXPECT_EQ(UsageRing::usedText(capacity(450, 1000)), "45%");
}

// A change is animated only when the ring shows it: the few kilobytes a busy disk gains between two
// looks at its capacity leave the ring where it is, so an idle window does not keep redrawing it.
TEST(UsageRing, OnlyAChangeThatShowsIsAnimated)
{
    constexpr std::uint64_t tb = 1'000'000'000'000;
    const std::vector<UsageSegment> two { slice("a", 300'000'000'000, 0.6), slice("b", 200'000'000'000, 0.4) };
    const std::vector<UsageSegment> shifted { slice("a", 300'000'000'000, 0.5), slice("b", 200'000'000'000, 0.5) };
    const std::vector<UsageSegment> renamed { slice("a", 300'000'000'000, 0.6), slice("c", 200'000'000'000, 0.4) };
    const struct
    {
        const char *name;
        std::vector<UsageSegment> fromSegments;
        ScanReport::Capacity from;
        std::vector<UsageSegment> toSegments;
        ScanReport::Capacity to;
        bool shows;
    } cases[] = {
        { "a few kilobytes more in use", two, capacity(tb / 2, tb), two, capacity(tb / 2 + 40'960, tb), false },
        { "the same picture", two, capacity(tb / 2, tb), two, capacity(tb / 2, tb), false },
        { "a tenth of the disk filled", two, capacity(tb / 2, tb), two, capacity(tb * 6 / 10, tb), true },
        { "a share that crosses a whole percent", two, capacity(454'000'000'000, tb), two,
          capacity(455'500'000'000, tb), true },
        { "slices that move within the same use", two, capacity(tb / 2, tb), shifted, capacity(tb / 2, tb), true },
        { "another slice", two, capacity(tb / 2, tb), renamed, capacity(tb / 2, tb), true },
        { "a slice more", two, capacity(tb / 2, tb), { two[0] }, capacity(tb / 2, tb), true },
    };
    const UsageRing::Metrics ring;
    for (const auto &c : cases)
        EXPECT_EQ(UsageRing::changeShows(c.fromSegments, c.from, c.toSegments, c.to, ring), c.shows) << c.name;
}

TEST(UsageRing, PointingAtASliceShowsItsSizeAndName)
{
    test::ensureQtApplication<QApplication>();
    HoveredSegment hovered;
    UsageRing ring(hovered);
    ring.setData({ slice("a", 2'500'000'000, 0.5), slice("b", 7'000, 0.5) }, capacity(500, 1000));
    ring.show();
    EXPECT_EQ(ring.centreTexts(), std::pair(QStringLiteral("50%"), QStringLiteral("used")));

    moveTo(ring, onRing(0.125));
    EXPECT_EQ(hovered.id(), "a");
    EXPECT_EQ(ring.centreTexts(),
              std::pair(QString::fromStdString(Format::decimalBytes(2'500'000'000)), QStringLiteral("Label a")));
    moveTo(ring, onRing(0.3));
    EXPECT_EQ(hovered.id(), "b");
    moveTo(ring, onRing(0.75));
    EXPECT_EQ(hovered.id(), std::nullopt) << "the free part marks nothing";
    moveTo(ring, QPointF(48, 30));
    EXPECT_EQ(hovered.id(), std::nullopt) << "nor does the hole";

    moveTo(ring, onRing(0.1));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&ring, &leave);
    EXPECT_EQ(hovered.id(), std::nullopt);
    EXPECT_EQ(ring.centreTexts().second, QStringLiteral("used"));

    // Another view marking a slice shows it here too.
    hovered.set(std::string("b"));
    EXPECT_EQ(ring.centreTexts().second, QStringLiteral("Label b"));
    EXPECT_EQ(ring.accessibleText(), QStringLiteral("50% used, Label a 50%, Label b 50%, free 500 bytes"))
        << "a slice reads as the share of the used space the category list shows";
}

TEST(UsageRing, Shapes)
{
    const UsageRing::Metrics m;
    const double circumference = (m.diameter - m.lineWidth) * std::numbers::pi;
    const double cap = (m.lineWidth / 2) / circumference;

    const auto empty = UsageRing::shape({}, capacity(0, 0), m);
    EXPECT_EQ(empty.track, (UsageRing::Trim { 0, 1, false, true })) << "a full flat track";
    EXPECT_FALSE(empty.mask);
    EXPECT_FALSE(empty.dot);

    const auto half = UsageRing::shape({}, capacity(500, 1000), m);
    ASSERT_EQ(half.arcs.size(), 1u);
    EXPECT_EQ(half.arcs.front(), (UsageRing::Arc { "used", 0, 0.5 })) << "no slices: one arc in the neutral colour";
    EXPECT_EQ(half.mask, (UsageRing::Trim { cap, 0.5 - cap, true, false }));

    const auto sliver = UsageRing::shape({}, capacity(1, 1000), m);
    ASSERT_TRUE(sliver.dot) << "less than a line width of use";
    EXPECT_NEAR(sliver.dot->from, cap - 0.0005, 1e-12);
    EXPECT_FALSE(sliver.mask);

    EXPECT_FALSE(UsageRing::shape({}, capacity(999, 1000), m).track) << "no room for the free track";

    // The middle slice is thinner than the gap between slices: it gets no arc, its neighbours keep theirs.
    const auto thin =
        UsageRing::shape({ slice("a", 1, 0.45), slice("b", 1, 0.001), slice("c", 1, 0.549) }, capacity(1000, 1000), m);
    ASSERT_EQ(thin.arcs.size(), 2u);
    EXPECT_EQ(thin.arcs[0].id, "a");
    EXPECT_EQ(thin.arcs[1].id, "c");
    EXPECT_EQ(thin.arcs[0].from, 0);
    EXPECT_EQ(thin.arcs[1].to, 1);
    EXPECT_EQ(thin.stretches.size(), 3u) << "pointing still finds the thin slice";
}

TEST(SegmentBar, SlicesAndTheirWords)
{
    const std::vector<UsageSegment> slices { slice("a", 1, 0.5), slice("b", 1, 0.0005), slice("c", 1, 0.25) };
    EXPECT_EQ(SegmentBar::widths(slices, 400), (std::vector<double> { 199, 0, 99 }))
        << "a point between slices, even after one too thin to draw";
    EXPECT_EQ(SegmentBar::accessibleText(slices), QStringLiteral("Label a 50%, Label b <1%, Label c 25%"));
    EXPECT_EQ(SegmentBar::accessibleText({}), QString());
}

} // namespace

namespace {

// Counts the paint events a widget gets.
struct Paints : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

// The live free space moves every few seconds on a busy disk; the ring and the bar repaint only when
// a text or a pixel of theirs changes.
TEST(UsageRing, FreeSpaceThatMovesLessThanTheyShowRepaintsNothing)
{
    test::ensureQtApplication<QApplication>();
    HoveredSegment hovered;
    UsageRing ring(hovered);
    SegmentBar bar;
    bar.resize(300, 14);
    const std::uint64_t total = 500'000'000'000;
    const auto show = [&](std::uint64_t used) {
        const auto segments = std::vector { slice("a", used / 2, 0.5), slice("b", used / 2, 0.5) };
        ring.setData(segments, capacity(used, total));
        bar.setSegments(segments);
        QApplication::processEvents();
    };
    show(250'000'000'000);
    ring.show();
    bar.show();
    QApplication::processEvents();
    Paints ringPaints, barPaints;
    ring.installEventFilter(&ringPaints);
    bar.installEventFilter(&barPaints);

    for (std::uint64_t more = 4096; more < 5'000'000; more *= 4)
        show(250'000'000'000 + more);
    EXPECT_EQ(ringPaints.count, 0);
    EXPECT_EQ(barPaints.count, 0);

    show(300'000'000'000);
    EXPECT_GT(ringPaints.count, 0);
}
