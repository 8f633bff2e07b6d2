// The card grid's layout: one or two columns by width, half-width cards into the shorter column, full
// width cards below the taller one, and cards without height taking no place.

#include "tests/support/QtApplication.h"

#include "Disk_Sorvik/overview/MasonryLayout.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace sorvik;

namespace {

// Checks where MasonryLayout puts cards, in exact pixels, with gaps of 16. The fixture makes the
// application before the host, since no QWidget may exist without one, and the host owns the
// layout behind the raw pointer. Tests add cards of fixed height in order, call arrange() with a
// width and read the resulting rectangles, which heightForWidth() must agree with.
struct Grid
{
    Grid()
    {
        test::ensureQtApplication<QApplication>();
        host = std::make_unique<QWidget>();
        layout = new MasonryLayout(16, host.get());
    }

    QWidget *card(int height, bool fullWidth)
    {
        auto *widget = new QWidget;
        widget->setFixedHeight(height);
        layout->addWidget(widget, fullWidth);
        return widget;
    }

    void arrange(int width) { layout->setGeometry(QRect(0, 0, width, 2000)); }

    std::unique_ptr<QWidget> host;
    MasonryLayout *layout;
};

TEST(MasonryLayout, TheWorkedExample)
{
    Grid grid;
    QWidget *a = grid.card(100, false);
    QWidget *b = grid.card(200, false);
    QWidget *c = grid.card(50, true);
    QWidget *d = grid.card(80, false);
    grid.arrange(1000);
    // Two columns share 1000 less the gap: (1000 - 16) / 2 = 492, the second starting at 508. The
    // full-width card clears the taller column, 200 + 16 = 216. The next half card starts at 216 +
    // 50 + 16 = 282, and 282 + 80 gives the height 362.
    EXPECT_EQ(a->geometry(), QRect(0, 0, 492, 100));
    EXPECT_EQ(b->geometry(), QRect(508, 0, 492, 200));
    EXPECT_EQ(c->geometry(), QRect(0, 216, 1000, 50));
    EXPECT_EQ(d->geometry(), QRect(0, 282, 492, 80));
    EXPECT_EQ(grid.layout->heightForWidth(1000), 362);
}

TEST(MasonryLayout, ColumnsByWidth)
{
    struct Case
    {
        int width;
        int columns;
    };
    // Two columns need 380 each plus the gap, 2 * 380 + 16 = 776, so 775 falls back to one.
    for (const Case c : { Case { 776, 2 }, Case { 775, 1 }, Case { 2000, 2 }, Case { 300, 1 } })
        EXPECT_EQ(MasonryLayout::columnCount(c.width, 16), c.columns) << c.width;

    // One column: every card gets the whole width and they stack in order, whatever their width says.
    Grid grid;
    QWidget *a = grid.card(100, false);
    QWidget *b = grid.card(50, true);
    QWidget *c = grid.card(30, false);
    grid.arrange(775);
    EXPECT_EQ(a->geometry(), QRect(0, 0, 775, 100));
    EXPECT_EQ(b->geometry(), QRect(0, 116, 775, 50));
    EXPECT_EQ(c->geometry(), QRect(0, 182, 775, 30));

    // Asked without a width, the grid answers at the narrowest two-column width.
    EXPECT_EQ(grid.layout->sizeHint(), QSize(776, 212));
}

TEST(MasonryLayout, HalfWidthCardsAfterAFullWidthOneFillTheLeftColumnFirst)
{
    Grid grid;
    grid.card(40, true);
    QWidget *left = grid.card(60, false);
    QWidget *right = grid.card(60, false);
    QWidget *third = grid.card(10, false);
    // The full-width card levels both columns at 40 + 16 = 56. The two halves both end at 116, and
    // the tie puts the third at 116 + 16 = 132 on the left.
    grid.arrange(1000);
    EXPECT_EQ(left->geometry().topLeft(), QPoint(0, 56));
    EXPECT_EQ(right->geometry().topLeft(), QPoint(508, 56));
    EXPECT_EQ(third->geometry().topLeft(), QPoint(0, 132)) << "equal bottoms: the left column";
}

TEST(MasonryLayout, CardsWithoutHeightTakeNoPlace)
{
    Grid grid;
    QWidget *a = grid.card(100, false);
    QWidget *empty = grid.card(0, false);
    QWidget *gone = grid.card(70, false);
    // A hidden card counts like one of height 0, so b still finds the right column empty.
    gone->hide();
    QWidget *b = grid.card(80, false);
    grid.arrange(1000);
    EXPECT_EQ(a->geometry(), QRect(0, 0, 492, 100));
    EXPECT_EQ(b->geometry(), QRect(508, 0, 492, 80)) << "the neighbours close up";
    EXPECT_EQ(empty->geometry(), QRect(0, 0, 492, 0)) << "it waits at the corner";
    EXPECT_EQ(grid.layout->heightForWidth(1000), 100);

    Grid none;
    none.card(0, true);
    EXPECT_EQ(none.layout->heightForWidth(1000), 0);
}

TEST(MasonryLayout, OrderFollowsTheGivenOrder)
{
    Grid grid;
    QWidget *a = grid.card(100, false);
    QWidget *b = grid.card(100, false);
    QWidget *c = grid.card(100, false);
    // c and a fill the first row, both ending at 100, so b goes left at 116.
    grid.layout->setOrder({ c, a, b });
    grid.arrange(1000);
    EXPECT_EQ(c->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(a->geometry().topLeft(), QPoint(508, 0));
    EXPECT_EQ(b->geometry().topLeft(), QPoint(0, 116));
}

} // namespace
