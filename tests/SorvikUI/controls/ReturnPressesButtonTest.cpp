// Return on a focused button presses it, in a sheet whose default button is another one and under a
// window's own Return shortcut; Return in a list still goes to the sheet's default, never to the action.

#include "tests/SorvikUI/KitTest.h"

#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/PullDownButton.h"
#include "SorvikUI/controls/ReturnPressesButton.h"

#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvik {
namespace {

class ReturnPressesButtonTest : public test::KitTest
{
protected:
    void SetUp() override { ReturnPressesButton::install(); }
    // The other tests of this program run without it.
    void TearDown() override { delete qApp->findChild<ReturnPressesButton *>(); }
};

// A sheet as the review and uninstall sheets are: a list, Cancel as the default, the action not.
struct Sheet
{
    Sheet()
    {
        auto *column = new QVBoxLayout(&dialog);
        list->addItems({ QStringLiteral("Photos"), QStringLiteral("Videos") });
        column->addWidget(list);
        column->addWidget(cancel);
        column->addWidget(action);
        cancel->setDefault(true);
        action->setAutoDefault(false);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        dialog.show();
        dialog.activateWindow();
    }

    QDialog dialog;
    QListWidget *list = new QListWidget(&dialog);
    QPushButton *cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    ProminentButton *action = new ProminentButton(QStringLiteral("Uninstall PhotoFlow (45.2 MB)"), &dialog);
};

TEST_F(ReturnPressesButtonTest, ReturnPressesTheFocusedButtonNotTheDefaultOne)
{
    for (const auto key : { Qt::Key_Return, Qt::Key_Enter }) {
        Sheet sheet;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet.dialog));
        QSignalSpy pressed(sheet.action, &QPushButton::clicked);
        sheet.action->setFocus();
        QTest::keyClick(sheet.action, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(pressed.size(), 1);
        EXPECT_TRUE(sheet.dialog.isVisible()) << "Cancel was not pressed";

        // Return in the list reaches the sheet, whose default is Cancel: nothing is uninstalled.
        sheet.list->setFocus();
        sheet.list->setCurrentRow(0);
        QTest::keyClick(sheet.list, key);
        EXPECT_EQ(pressed.size(), 1);
        EXPECT_FALSE(sheet.dialog.isVisible());
    }
}

TEST_F(ReturnPressesButtonTest, AWindowsReturnShortcutDoesNotTakeTheKeyFromAFocusedButton)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *scan = new QPushButton(QStringLiteral("Scan"), &window);
    auto *done = new QPushButton(QStringLiteral("Done"), &window);
    column->addWidget(scan);
    column->addWidget(done);
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Return), &window);
    QObject::connect(shortcut, &QShortcut::activated, done, &QPushButton::click);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy scanned(scan, &QPushButton::clicked);
    QSignalSpy finished(done, &QPushButton::clicked);
    scan->setFocus();
    QTest::keyClick(scan, Qt::Key_Return);
    EXPECT_EQ(scanned.size(), 1);
    EXPECT_EQ(finished.size(), 0);
    // Shift+Return is no press.
    QTest::keyClick(scan, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(scanned.size(), 1);
}

TEST_F(ReturnPressesButtonTest, ReturnOnAPullDownOpensItsMenu)
{
    QWidget window;
    auto *button = new PullDownButton(&window);
    button->setText(QStringLiteral("Computer"));
    auto *menu = new QMenu(button);
    menu->addAction(QStringLiteral("Home"));
    button->setMenu(menu);
    (new QVBoxLayout(&window))->addWidget(button);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    bool opened = false;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (menu->isVisible()) {
            opened = true;
            menu->close();
        }
    });
    look.start();
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, 5000));
}

} // namespace
} // namespace sorvik
