// The kit's controls that take the keyboard or a screen reader's action carry a name from what they
// show: a page's scroll area and its bar, a search field, its magnifier and its clear button.

#include "tests/SorvikUI/KitTest.h"
#include "tests/support/AccessibleAction.h"

#include "SorvikUI/controls/PageScroll.h"
#include "SorvikUI/controls/SearchEdit.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace sorvik {
namespace {

class NamedControlsTest : public test::KitTest
{
};

QString nameOf(QObject *control)
{
    return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
}

TEST_F(NamedControlsTest, APageScrollAreaAndItsBarCarryThePagesName)
{
    PageScroll scroll(QStringLiteral("Optimize"));
    auto *content = new QWidget;
    content->setMinimumHeight(2000);
    scroll.setWidget(content);
    scroll.resize(300, 200);
    scroll.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    EXPECT_EQ(nameOf(&scroll), QStringLiteral("Optimize"));
    EXPECT_EQ(nameOf(scroll.verticalScrollBar()), QStringLiteral("Optimize"));
    EXPECT_EQ(scroll.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scroll.focusPolicy(), Qt::NoFocus) << "no Tab stop that shows nothing";
}

TEST_F(NamedControlsTest, ASearchFieldIsNamedByItsPromptAndItsClearButtonClearsIt)
{
    SearchEdit edit;
    edit.setPrompt(QStringLiteral("Apps"));
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    EXPECT_EQ(nameOf(&edit), QStringLiteral("Search Apps"));
    edit.setPrompt(QStringLiteral("App IDs"));
    EXPECT_EQ(nameOf(&edit), QStringLiteral("Search App IDs"));

    // The magnifier is a button too: named, and it hands the field the keyboard.
    QToolButton *magnifier = nullptr;
    for (QToolButton *button : edit.findChildren<QToolButton *>())
        if (button->defaultAction() != edit.clearAction() && button->isVisible())
            magnifier = button;
    ASSERT_TRUE(magnifier);
    EXPECT_EQ(nameOf(magnifier), QStringLiteral("Search"));
    edit.clearFocus();
    ASSERT_EQ(edit.focusWidget(), nullptr);
    EXPECT_FALSE(test::doFirstAction(magnifier).isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit.focusWidget() == &edit; }, 10000));

    QTest::keyClicks(&edit, QStringLiteral("fire"));
    QToolButton *clear = nullptr;
    for (QToolButton *button : edit.findChildren<QToolButton *>())
        if (button->defaultAction() == edit.clearAction())
            clear = button;
    ASSERT_TRUE(clear);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clear->isVisible(); }, 10000));
    EXPECT_EQ(nameOf(clear), QStringLiteral("Clear"));
    EXPECT_FALSE(test::doFirstAction(clear).isEmpty());
    EXPECT_TRUE(edit.text().isEmpty());
}

} // namespace
} // namespace sorvik
