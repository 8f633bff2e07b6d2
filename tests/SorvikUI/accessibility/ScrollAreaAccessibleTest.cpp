/*
 * Checks the accessible interface that ScrollAreaAccessible gives a plain scroll area: how many
 * children it counts, which objects they stand for and what an index out of range returns. The
 * suite installs the interface once, after the kit's own setup, and the tests then ask Qt for the
 * interfaces of live widgets. The second test covers the limit: a text edit and a table, which are
 * scroll areas too, keep the interfaces and roles Qt gives them.
 */
#include "SorvikUI/accessibility/ScrollAreaAccessible.h"
#include "tests/SorvikUI/KitTest.h"

#include <QAccessible>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace sorvik;

namespace {

class ScrollAreaAccessibleTest : public test::KitTest
{
protected:
    static void SetUpTestSuite()
    {
        test::KitTest::SetUpTestSuite();
        ScrollAreaAccessible::install();
    }
};

// A screen reader counts a scroll area's children, then asks for each by index over the bus; the content
// shrinking in between hides the scroll bar, and the last index it holds is past the end.
TEST_F(ScrollAreaAccessibleTest, AChildIndexOutdatedByAHiddenScrollBarGetsNothing)
{
    QScrollArea area;
    area.resize(200, 100);
    auto *content = new QWidget;
    // At 400 px the content is taller than the 100 px area, which brings up the vertical bar,
    // while its 150 px width fits in 200 px. That gives two children: the viewport and the
    // vertical bar.
    content->setFixedSize(150, 400);
    area.setWidget(content);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    ASSERT_TRUE(QTest::qWaitFor([&] { return area.verticalScrollBar()->isVisible(); }, 10000));

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&area);
    ASSERT_NE(dynamic_cast<ScrollAreaAccessible *>(accessible), nullptr);
    ASSERT_EQ(accessible->childCount(), 2);
    EXPECT_EQ(accessible->child(0)->object(), area.viewport());
    // Qt puts a scroll bar inside a container widget of the area, and that container is the child,
    // hence parentWidget().
    EXPECT_EQ(accessible->child(1)->object(), area.verticalScrollBar()->parentWidget());
    EXPECT_EQ(accessible->indexOfChild(accessible->child(1)), 1);

    // 50 px fits in the area, so the bar goes away and index 1, valid a moment ago, now equals the
    // count.
    content->setFixedSize(150, 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !area.verticalScrollBar()->isVisible(); }, 10000));
    EXPECT_EQ(accessible->childCount(), 1);
    EXPECT_EQ(accessible->child(1), nullptr);
    EXPECT_EQ(accessible->child(-1), nullptr);
    EXPECT_EQ(accessible->child(0)->object(), area.viewport());
}

TEST_F(ScrollAreaAccessibleTest, ViewsWithInterfacesOfTheirOwnKeepThem)
{
    QPlainTextEdit text;
    QTableView table;
    QAccessibleInterface *textAccessible = QAccessible::queryAccessibleInterface(&text);
    QAccessibleInterface *tableAccessible = QAccessible::queryAccessibleInterface(&table);
    EXPECT_EQ(dynamic_cast<ScrollAreaAccessible *>(textAccessible), nullptr);
    EXPECT_EQ(textAccessible->role(), QAccessible::EditableText);
    EXPECT_EQ(dynamic_cast<ScrollAreaAccessible *>(tableAccessible), nullptr);
    EXPECT_EQ(tableAccessible->role(), QAccessible::Table);
}

} // namespace
