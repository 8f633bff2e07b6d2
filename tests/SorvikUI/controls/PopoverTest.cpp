// A popover: a window screen readers see, named by its title; it takes the keyboard while open, closes
// on Escape, on a press outside it and when the app goes to the background, gives the keyboard back to
// its control, and leaves the accessibility tree once closed.

#include "tests/SorvikUI/KitTest.h"
#include "tests/support/ScreenReaderWindows.h"

#include "SorvikUI/controls/Popover.h"
#include "SorvikUI/files/FileActions.h"

#include <QAccessible>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace sorvik {
namespace {

class PopoverTest : public test::KitTest
{
protected:
    void SetUp() override
    {
        auto *column = new QVBoxLayout(&window);
        anchor = new QPushButton(QStringLiteral("Trash"), &window);
        other = new QPushButton(QStringLiteral("Other"), &window);
        column->addWidget(anchor);
        column->addWidget(other);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        anchor->setFocus();
    }

    Popover *open()
    {
        auto *popover = new Popover(QStringLiteral("Trash"), anchor);
        auto *column = new QVBoxLayout(popover);
        column->addWidget(new QPushButton(QStringLiteral("Empty Trash…"), popover));
        popover->open(anchor->mapToGlobal(QPoint(0, anchor->height())));
        return popover;
    }

    QWidget window;
    QPushButton *anchor = nullptr;
    QPushButton *other = nullptr;
};

// The popover is the active window itself, not merely its control's window (which a tool window counts as
// its own activation).
bool takesTheKeyboard(QWidget *popover)
{
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == popover; }, 10000);
}

TEST_F(PopoverTest, IsANamedDialogWithTheKeyboardInsideWhileOpen)
{
    QPointer<Popover> popover = open();
    ASSERT_TRUE(takesTheKeyboard(popover));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(popover.data());
    EXPECT_EQ(accessible->role(), QAccessible::Dialog);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Trash"));
    EXPECT_TRUE(test::screenReadersList(popover));
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->window(), popover.data());
    EXPECT_EQ(qobject_cast<QPushButton *>(QApplication::focusWidget())->text(), QStringLiteral("Empty Trash…"));
}

TEST_F(PopoverTest, ClosesOnEscapeAPressOutsideAndLeavingTheApp)
{
    const std::pair<const char *, std::function<void()>> ways[] = {
        { "Escape",
          [] {
              QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
          } },
        { "press outside",
          [this] {
              QTest::mouseClick(other, Qt::LeftButton);
          } },
        { "app in the background",
          [] {
              QEvent deactivate(QEvent::ApplicationDeactivate);
              QCoreApplication::sendEvent(qApp, &deactivate);
          } },
    };
    for (const auto &[way, close] : ways) {
        SCOPED_TRACE(way);
        QPointer<Popover> popover = open();
        ASSERT_TRUE(takesTheKeyboard(popover));
        QSignalSpy closed(popover.data(), &Popover::closed);
        close();
        EXPECT_EQ(closed.size(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 10000)) << "deleted once closed";
        EXPECT_EQ(QApplication::activeWindow(), &window);
    }
}

TEST_F(PopoverTest, APressOnItsControlClosesItWithoutReachingTheControl)
{
    QPointer<Popover> popover = open();
    ASSERT_TRUE(takesTheKeyboard(popover));
    QSignalSpy clicked(anchor, &QPushButton::clicked);
    QTest::mouseClick(anchor, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 10000));
    EXPECT_EQ(clicked.size(), 0) << "the press that closed it does not open it again";
    EXPECT_EQ(QApplication::focusWidget(), anchor) << "the keyboard is back on its control";

    // A quick second click on the control arrives as a double click, with no press of its own.
    popover = open();
    ASSERT_TRUE(takesTheKeyboard(popover));
    QSignalSpy pressed(anchor, &QPushButton::pressed);
    const QPoint centre = anchor->rect().center();
    QMouseEvent again(QEvent::MouseButtonDblClick, centre, anchor->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(anchor, &again);
    EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 10000));
    EXPECT_EQ(pressed.size(), 0);
}

// A popover of a control that is no widget here (the tray's icon) knows only where it is on the screen:
// a press there closes it and goes no further; anywhere else, the press that closes it does what it does.
TEST_F(PopoverTest, APressWhereItsControlIsClosesItAndGoesNoFurther)
{
    const std::pair<QPushButton *, int> presses[] = { { other, 0 }, { anchor, 1 } };
    for (const auto &[pressed, clicks] : presses) {
        SCOPED_TRACE(pressed->text().toStdString());
        QPointer<Popover> popover = new Popover(QStringLiteral("Disk Sorvik"), nullptr);
        (new QVBoxLayout(popover))->addWidget(new QPushButton(QStringLiteral("Open"), popover));
        popover->setAnchorArea(QRect(other->mapToGlobal(QPoint(0, 0)), other->size()));
        popover->open(window.mapToGlobal(QPoint(0, window.height() + 20)));
        ASSERT_TRUE(takesTheKeyboard(popover));
        QSignalSpy clicked(pressed, &QPushButton::clicked);
        QTest::mouseClick(pressed, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 10000));
        EXPECT_EQ(clicked.size(), clicks);
    }
}

// A menu of one of its buttons is a window of its own, yet part of the popover.
TEST_F(PopoverTest, APressInAMenuItOpenedLeavesItOpen)
{
    QPointer<Popover> popover = open();
    ASSERT_TRUE(takesTheKeyboard(popover));
    auto *button = popover->findChild<QPushButton *>();
    auto *menu = new QMenu(button);
    QAction *item = menu->addAction(QStringLiteral("Settings…"));
    QSignalSpy chosen(item, &QAction::triggered);
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    EXPECT_EQ(chosen.size(), 1);
    EXPECT_TRUE(popover && popover->isVisible());
}

// "Show in Files" failed in the popover: the alert over it ends and the main window is activated, as the
// window manager does; the popover takes the keyboard back, so Escape still closes it.
TEST_F(PopoverTest, AnAlertOverItHandsTheKeyboardBackWhenItEnds)
{
    QPointer<Popover> popover = open();
    ASSERT_TRUE(takesTheKeyboard(popover));
    FileActions::tellNotShown(popover, QStringLiteral("/tmp/gone"));
    auto *alert = popover->findChild<QMessageBox *>(QStringLiteral("showInFiles.failed"));
    ASSERT_TRUE(alert);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == alert; }, 10000));
    alert->buttons().front()->click();
    window.activateWindow();
    ASSERT_TRUE(takesTheKeyboard(popover)) << "the popover has the keyboard again";
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 10000));
}

} // namespace
} // namespace sorvik
