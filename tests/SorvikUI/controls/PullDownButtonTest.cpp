// A pull-down button for screen readers: named by its title, it says it has a menu, and its first
// action opens that menu on screen, as a press does, where a screen reader finds it below the button
// with its items showing.

#include "tests/SorvikUI/KitTest.h"
#include "tests/support/AccessibleAction.h"

#include "SorvikUI/controls/PullDownButton.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace sorvik {
namespace {

class PullDownButtonTest : public test::KitTest
{
};

TEST_F(PullDownButtonTest, AScreenReadersFirstActionOpensTheMenuWithItsItemsShowing)
{
    PullDownButton button;
    button.setText(QStringLiteral("Computer"));
    QMenu menu;
    menu.addAction(QStringLiteral("Home"));
    menu.addAction(QStringLiteral("Choose Folder…"));
    button.setMenu(&menu);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Computer"));
    EXPECT_TRUE(accessible->state().hasPopup);

    // The menu runs a loop of its own while open: look at it from there, then close it.
    int showingItems = -1;
    bool expanded = false;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!menu.isVisible())
            return;
        // Qt lists no popup window among the application's windows: the button leads to its menu.
        QAccessibleInterface *items =
            accessible->childCount() ? accessible->child(accessible->childCount() - 1) : nullptr;
        showingItems = 0;
        if (!items || items->role() != QAccessible::PopupMenu) {
            menu.close();
            look.stop();
            return;
        }
        for (int i = 0; i < items->childCount(); ++i)
            showingItems += items->child(i)->state().invisible ? 0 : 1;
        expanded = accessible->state().expanded;
        menu.close();
        look.stop();
    });
    look.start();
    EXPECT_FALSE(test::doFirstAction(&button).isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return showingItems >= 0; }, 10000)) << "the menu opened";
    EXPECT_EQ(showingItems, 2);
    EXPECT_TRUE(expanded);
}

// A screen reader opens the menu and presses an item by its action: the item runs and the menu closes,
// as after a click, rather than staying drawn over the page.
TEST_F(PullDownButtonTest, AnItemChosenByItsActionClosesTheMenu)
{
    PullDownButton button;
    button.setText(QStringLiteral("Computer"));
    auto *menu = new QMenu(&button);
    int chosen = 0;
    QObject::connect(menu->addAction(QStringLiteral("Home")), &QAction::triggered, [&] { ++chosen; });
    menu->addAction(QStringLiteral("Choose Folder…"));
    button.setMenu(menu);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));

    // Runs inside the menu's own loop: presses "Home" once, then waits for the menu to go, closing it after a
    // while so that a menu that stays does not hold the test.
    bool pressed = false;
    bool stayed = false;
    QElapsedTimer since;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!menu->isVisible())
            return;
        if (!pressed) {
            QAccessibleInterface *items = QAccessible::queryAccessibleInterface(menu);
            QAccessibleInterface *home = items && items->childCount() ? items->child(0) : nullptr;
            ASSERT_TRUE(home && home->actionInterface());
            home->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            pressed = true;
            since.start();
        } else if (since.elapsed() > 3000) {
            stayed = true;
            menu->close();
        }
    });
    look.start();
    test::doFirstAction(&button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed && !menu->isVisible(); }, 10000));
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(stayed) << "the menu stayed open after its item ran";
}

} // namespace
} // namespace sorvik
