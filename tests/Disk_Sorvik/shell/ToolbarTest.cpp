// The toolbar: the Scan button's face and enabling, the scope menu (its items, what they pick, the
// folder chooser), and the edit actions that stand in for the Scan button while cards are edited.

#include "tests/Disk_Sorvik/shell/WindowRig.h"
#include "tests/support/TempDir.h"

#include "Disk_Sorvik/shell/EditOverviewActions.h"
#include "Disk_Sorvik/shell/MainToolbar.h"
#include "Disk_Sorvik/shell/PrimaryActions.h"
#include "Disk_Sorvik/shell/ScanButton.h"
#include "Disk_Sorvik/shell/ScopeMenu.h"
#include "SorvikUI/controls/ProminentButton.h"

#include <QAccessible>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace sorvik;

namespace {

// Drives the main window's toolbar over a scripted engine and checks both what the widgets show
// and which requests reach the engine. The accessors look the widgets up on each call, so a test
// notices edit actions that appear or go away later. Tests that need a ready engine call
// loadReport() first, then act on a widget or a store and call run() before checking the outcome.
// Changes to the card layout need no run(): the toolbar is expected to follow the layout store at
// once.
struct Toolbar : test::WindowRig
{
    ScanButton &scanButton() { return *window->toolbar()->primaryActions()->scanButton(); }
    ScopeMenu &scopeMenu() { return *window->toolbar()->scopeMenu(); }
    EditOverviewActions *editActions() { return window->toolbar()->primaryActions()->editActions(); }
};

// Searches the application's top-level widgets, because the chooser is not reached through the
// window. The visibility test passes over a dialog that was dismissed earlier but may still exist.
// Gives null when no chooser is open.
QFileDialog *chooser()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Compares the whole label, so the text must match exactly, and gives null when no button carries
// it.
QAbstractButton *button(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST(Toolbar, ScanButtonFollowsTheScanTheEngineAndTheJobCentre)
{
    struct Case
    {
        const char *name;
        std::function<void(Toolbar &)> arrange;
        const char *title;
        const char *symbol;
        bool enabled;
        const char *help;
        bool scopeEnabled;
    };
    // The title changes only while a scan runs. The scope menu is off when a job occupies the job
    // centre (the scan or the cleanup) but stays on when the engine is not ready, since a scope
    // can be picked without it.
    const Case cases[] = {
        { "engine starting", [](Toolbar &) {}, "Scan", "arrow.clockwise", false, "Scan Computer", true },
        { "engine ready", [](Toolbar &t) { t.loadReport(); }, "Scan", "arrow.clockwise", true, "Scan Computer", true },
        { "scanning",
          [](Toolbar &t) {
              // loadReport() scripts an answer to "report" only, so the scan is expected to be
              // still running after run(), which is what turns the button into Stop.
              t.loadReport();
              t.model.scan().scan();
              t.run();
          },
          "Stop", "stop.fill", true, "Stop the scan", false },
        { "a cleanup runs",
          [](Toolbar &t) {
              t.loadReport();
              // Takes the job slot directly, with no scan behind it: the button keeps its Scan
              // face and is merely disabled.
              t.model.jobs().tryStart(JobCenter::Job::Cleanup);
          },
          "Scan", "arrow.clockwise", false, "Scan Computer", false },
        { "engine stopped",
          [](Toolbar &t) {
              // The refusal has to be set before start(), and loadReport() is left out because it
              // would start the engine successfully first.
              t.engineRefuses = true;
              t.model.engine().start();
              t.run();
          },
          "Scan", "arrow.clockwise", false, "Scan Computer", true },
        { "home scope",
          [](Toolbar &t) {
              t.loadReport();
              t.model.scan().select(ScanScope::home(), false);
              t.run();
          },
          "Scan", "arrow.clockwise", true, "Scan Home", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so a job or scope set by one case cannot carry over into the
        // next.
        Toolbar t;
        c.arrange(t);
        EXPECT_EQ(t.scanButton().text(), QString::fromUtf8(c.title));
        EXPECT_EQ(t.scanButton().symbol(), c.symbol);
        EXPECT_EQ(t.scanButton().isEnabled(), c.enabled);
        EXPECT_EQ(t.scanButton().toolTip(), QString::fromUtf8(c.help));
        EXPECT_EQ(t.scopeMenu().isEnabled(), c.scopeEnabled);
    }
}

TEST(Toolbar, ScanButtonScansAndStops)
{
    Toolbar t;
    t.loadReport();
    t.window->show();
    QTest::mouseClick(&t.scanButton(), Qt::LeftButton);
    t.run();
    // Fatal on failure, because the second click means Stop only if the first one really started a
    // scan.
    ASSERT_EQ(t.scans(), 1u);
    QTest::mouseClick(&t.scanButton(), Qt::LeftButton);
    t.run();
    // The second click on the same button must cancel the request already sent rather than send
    // another.
    EXPECT_TRUE(t.engine.last("scan").cancelled);
}

TEST(Toolbar, ScopeMenuShowsTheScopeAndPicksWithoutScanning)
{
    Toolbar t;
    t.loadReport();
    ScopeMenu &menu = t.scopeMenu();
    EXPECT_EQ(menu.text(), QStringLiteral("Computer"));
    EXPECT_EQ(menu.toolTip(), QStringLiteral("Choose what to scan"));
    // Separators have no text of their own, so a dash stands for them and the comparison covers
    // their position too.
    QStringList items;
    for (QAction *action : menu.menu()->actions())
        items << (action->isSeparator() ? QStringLiteral("—") : action->text());
    EXPECT_EQ(items, (QStringList { "Computer", "Home", "—", "Choose Folder…" }));

    menu.homeAction()->trigger();
    t.run();
    EXPECT_EQ(t.model.scan().scope(), ScanScope::home());
    EXPECT_EQ(menu.text(), QStringLiteral("Home"));
    // Picking a scope asks for that scope's saved report. Only the last argument is compared, as
    // that is where the scope's own arguments end.
    EXPECT_EQ(t.engine.last("report").args.back(), ScanScope::home().arguments().back());

    menu.driveAction()->trigger();
    t.run();
    EXPECT_EQ(t.model.scan().scope(), ScanScope::drive());
    EXPECT_EQ(menu.text(), QStringLiteral("Computer"));
    EXPECT_EQ(t.scans(), 0u) << "picking a scope never scans by itself";
}

// Names on one line with what would hide or move text written out, as the path bar shows them; an
// ampersand stays a character on the button and in the menu, and the screen reader hears the name.
TEST(Toolbar, ScopeMenuShowsOddNamesEscapedOnOneLine)
{
    Toolbar t;
    t.loadReport();
    // A menu of the test's own, since the rig's window always names the drive "Computer". It
    // shares the scan store with the window, so the selection below changes this menu and the Scan
    // button together.
    ScopeMenu menu(t.model.scan(), t.model.jobs(), "Data & Media\u202E");
    EXPECT_EQ(menu.driveAction()->text(), QStringLiteral("Data && Media\\u202e"));
    EXPECT_EQ(menu.text(), QStringLiteral("Data && Media\\u202e"));

    t.model.scan().select(ScanScope::forFolder("/home/ana/R&D\nnotes"), false);
    t.run();
    // Only the folder's last component is shown, with the line break written as \x0a. Doubling the
    // ampersand belongs to this text alone: the tooltip and the accessible name below keep it
    // single.
    EXPECT_EQ(menu.text(), QStringLiteral("R&&D\\x0anotes"));
    EXPECT_EQ(t.scanButton().toolTip(), QStringLiteral("Scan R&D\\x0anotes"));
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&menu);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("R&D\\x0anotes"));
}

TEST(Toolbar, FolderChooserChangesTheScopeOnlyWhenAFolderIsChosen)
{
    test::TempDir folder;
    Toolbar t;
    t.loadReport();
    t.scopeMenu().chooseAction()->trigger();
    // The dialog is not modal, so trigger() has already returned and the test can look for it and
    // answer it.
    QFileDialog *dialog = chooser();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Choose"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a folder to scan."));
    EXPECT_EQ(dialog->windowModality(), Qt::NonModal) << "a panel of its own, not attached to the window";
    dialog->reject();
    t.run();
    // A dismissed chooser must leave both the scope and the loaded report as they were.
    EXPECT_EQ(t.model.scan().scope(), ScanScope::drive());
    EXPECT_TRUE(t.model.scan().report().has_value());

    ScopeMenu::chooseFolder(t.model.scan());
    dialog = chooser();
    ASSERT_TRUE(dialog);
    // The parent is opened first so that the folder itself is an entry that can be selected in it.
    dialog->setDirectory(folder.path().parent_path().string().c_str());
    dialog->selectFile(QString::fromStdString(folder.path().string()));
    // QFileDialog::accept() is protected, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
    t.run();
    EXPECT_EQ(t.model.scan().scope(), ScanScope::forFolder(folder.path().string()));
    EXPECT_EQ(t.scans(), 0u);
}

TEST(Toolbar, EditActionsStandInForTheScanButtonWhileCardsAreEdited)
{
    Toolbar t;
    t.loadReport();
    t.window->show();
    OverviewLayoutStore &layout = t.model.overviewLayout();
    // The edit actions do not exist outside editing; the accessor gives null rather than a hidden
    // widget.
    EXPECT_EQ(t.editActions(), nullptr);

    layout.beginEditing(false);
    ASSERT_TRUE(t.editActions());
    EXPECT_FALSE(t.scanButton().isVisible());
    QToolButton *addCard = t.editActions()->addCard();
    EXPECT_FALSE(addCard->isEnabled()) << "every card is on show";
    EXPECT_EQ(addCard->toolTip(), QStringLiteral("Show a hidden card again"));

    // Hiding one card gives the menu exactly one entry. The addCard pointer from before the update
    // is used again, so the button must survive layout changes during editing.
    layout.update([](const OverviewLayout &l) { return l.hide(OverviewCard::usedSpace); });
    ASSERT_TRUE(addCard->isEnabled());
    ASSERT_EQ(addCard->menu()->actions().size(), 1);
    EXPECT_EQ(addCard->menu()->actions().front()->text(), QStringLiteral("Used Space"));
    addCard->menu()->actions().front()->trigger();
    EXPECT_TRUE(layout.layout().hiddenCards().empty());
    // A card shown again goes to the end of the order, not back to its former place.
    EXPECT_EQ(layout.layout().cards().back(), OverviewCard::usedSpace);
    EXPECT_FALSE(addCard->isEnabled());

    QTest::mouseClick(t.editActions()->done(), Qt::LeftButton);
    EXPECT_FALSE(layout.isEditing());
    EXPECT_TRUE(t.scanButton().isVisible());
}

TEST(Toolbar, ReturnEndsEditingOnlyWhileEditing)
{
    Toolbar t;
    t.window->show();
    t.window->activateWindow();
    // Qt matches window shortcuts only in the active window, so the keys wait until it is active,
    // for at most 10 seconds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.window.get(), 10'000));
    OverviewLayoutStore &layout = t.model.overviewLayout();
    layout.beginEditing(false);
    QTest::keyClick(t.window.get(), Qt::Key_Return);
    EXPECT_FALSE(layout.isEditing());
    // Objects released with deleteLater() go away only when their deferred event is delivered.
    // Delivering it here makes sure that no leftover edit action can take the second Return.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Without the edit actions on show, Return belongs to whatever has the focus.
    QTest::keyClick(t.window.get(), Qt::Key_Return);
    EXPECT_FALSE(layout.isEditing());
    EXPECT_EQ(t.scans(), 0u);
}

TEST(Toolbar, ResetAsksFirstAndKeepsEditing)
{
    Toolbar t;
    t.window->show();
    OverviewLayoutStore &layout = t.model.overviewLayout();
    // The layout must differ from the default before the reset, or the final comparison would
    // prove nothing; the last check confirms that it did.
    layout.update([](const OverviewLayout &l) { return l.hide(OverviewCard::change); });
    layout.beginEditing(false);
    const OverviewLayout edited = layout.layout();

    // Cancel comes first. The second round reaches Reset through the edit actions again, so it
    // works only if cancelling left editing on.
    for (const char *answer : { "Cancel", "Reset" }) {
        SCOPED_TRACE(answer);
        QTest::mouseClick(t.editActions()->reset(), Qt::LeftButton);
        auto boxes = t.window->findChildren<QMessageBox *>();
        // findChildren() also returns hidden boxes, so a count of one relies on the previous box
        // having been deleted at the end of the round.
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.front()->text(), QStringLiteral("Reset Overview?"));
        EXPECT_EQ(boxes.front()->informativeText(), QStringLiteral("Shows every card in its original place."));
        QTest::mouseClick(button(boxes.front(), QString::fromUtf8(answer)), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(layout.layout(), OverviewLayout::defaultLayout());
    EXPECT_TRUE(layout.isEditing());
    EXPECT_NE(edited, OverviewLayout::defaultLayout());
}
