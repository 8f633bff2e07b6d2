// The sidebar: its sections and pinned rows, which rows can be picked, what picking writes, which row is
// marked, the Optimize badge, and the column's width limits.

#include "tests/Disk_Sorvik/shell/WindowRig.h"
#include "tests/support/AccessibleAction.h"

#include "Disk_Sorvik/shell/MainToolbar.h"
#include "Disk_Sorvik/shell/PageRegistry.h"
#include "Disk_Sorvik/shell/PinnedRow.h"
#include "Disk_Sorvik/shell/ScopeMenu.h"
#include "Disk_Sorvik/shell/Sidebar.h"
#include "Disk_Sorvik/shell/SidebarModel.h"
#include "SorvikUI/theme/Theme.h"

#include <QAccessible>
#include <QListView>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace sorvik;

namespace {

// Gathers the rows shown as open from both halves of the sidebar: list rows through the model's
// SelectedRole, in row order, then pinned rows through isSelected. Comparing the result with a
// one-item vector therefore also proves that no second row is marked, in the list or below it.
std::vector<SidebarItem> marked(Sidebar &sidebar)
{
    std::vector<SidebarItem> items;
    SidebarModel &model = sidebar.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        // The role is tested before itemAt is dereferenced, because the model also has heading
        // rows such as Storage and System, which stand for no page.
        if (index.data(SidebarModel::SelectedRole).toBool())
            items.push_back(*model.itemAt(index));
    }
    for (const SidebarItem item : SidebarModel::pinned())
        if (sidebar.pinnedRow(item)->isSelected())
            items.push_back(item);
    return items;
}

// The rows the list's own selection holds, which is what assistive technologies report selected.
std::vector<SidebarItem> selectedInList(Sidebar &sidebar)
{
    std::vector<SidebarItem> items;
    // Each selected index is dereferenced without a check, so this relies on headings never
    // entering the list's selection.
    for (const QModelIndex &index : sidebar.list()->selectionModel()->selectedIndexes())
        items.push_back(*sidebar.model().itemAt(index));
    return items;
}

// Picks a list row with a real left click at its centre. visualRect answers in viewport
// coordinates, so the click goes to the viewport and not to the list widget. Callers show the
// window first so that the row is laid out, and the item must be a list row, not a pinned one.
void press(Sidebar &sidebar, SidebarItem item)
{
    QListView *list = sidebar.list();
    const QRect row = list->visualRect(sidebar.model().indexOf(item));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
}

} // namespace

TEST(Sidebar, ListsSearchThenStorageThenSystemWithTwoPagesPinnedBelow)
{
    test::WindowRig rig;
    SidebarModel &model = rig.window->sidebar()->model();
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row).data().toString();
    // Headings take up rows of the same model, so they count in row numbers: Search is row 0,
    // Storage row 1 and Overview row 2.
    EXPECT_EQ(texts,
              (QStringList { "Search", "Storage", "Overview", "Large Files", "Apps", "DevTools", "AI Agents",
                             "Duplicates", "System", "Optimize", "Activity" }));
    EXPECT_EQ(rig.window->sidebar()->pinnedRow(SidebarItem::cliAgents)->text(), QStringLiteral("CLI and Agents"));
    EXPECT_EQ(rig.window->sidebar()->pinnedRow(SidebarItem::settings)->text(), QStringLiteral("Settings"));

    // Every page exactly once.
    std::multiset<SidebarItem> listed;
    // Headings have no item and are skipped. The multiset keeps repeats, so a page listed both
    // here and among the pinned rows would count 2 below, and a forgotten one 0.
    for (const auto &row : SidebarModel::rows())
        if (row.item)
            listed.insert(*row.item);
    for (const SidebarItem item : SidebarModel::pinned())
        listed.insert(item);
    for (const SidebarItem item : sidebar::allCases)
        EXPECT_EQ(listed.count(item), 1u) << int(item);
}

TEST(Sidebar, RowCanBePickedExactlyWhenItsPageExists)
{
    test::WindowRig rig;
    Sidebar &sidebar = *rig.window->sidebar();
    for (const SidebarItem item : sidebar::allCases) {
        // The rig offers just these three pages unless a test passes its own set, so the expected
        // answer is written out here instead of being asked of the app's registry.
        const bool exists =
            item == SidebarItem::overview || item == SidebarItem::settings || item == SidebarItem::cliAgents;
        // pinnedRow gives null for a page that sits in the list, which decides where the enabled
        // state is read: from the widget, or from the model's item flags.
        if (PinnedRow *row = sidebar.pinnedRow(item))
            EXPECT_EQ(row->isEnabled(), exists) << int(item);
        else
            EXPECT_EQ(sidebar.model().indexOf(item).flags().testFlag(Qt::ItemIsEnabled), exists) << int(item);
    }
    // The app's own table: a row is enabled exactly when the app has its page, and the Overview is still
    // marked when it has none.
    MainWindow bare(rig.pages, "Computer");
    // Without one page known to exist, the loop below would also pass with an empty table and
    // every row disabled.
    EXPECT_TRUE(PageRegistry::has(SidebarItem::search));
    for (const SidebarItem item : sidebar::allCases) {
        const bool exists = PageRegistry::has(item);
        if (PinnedRow *row = bare.sidebar()->pinnedRow(item))
            EXPECT_EQ(row->isEnabled(), exists) << int(item);
        else
            EXPECT_EQ(bare.sidebar()->model().indexOf(item).flags().testFlag(Qt::ItemIsEnabled), exists) << int(item);
    }
    EXPECT_EQ(marked(*bare.sidebar()), std::vector<SidebarItem> { SidebarItem::overview });
}

TEST(Sidebar, PickingARowSelectsItsPageAndMarksOnlyThatRow)
{
    test::WindowRig rig;
    rig.window->show();
    Sidebar &sidebar = *rig.window->sidebar();
    NavigationModel &navigation = rig.model.navigation();
    EXPECT_EQ(marked(sidebar), std::vector<SidebarItem> { SidebarItem::overview });

    // The empty right-hand part of a pinned row picks it too.
    PinnedRow *settings = sidebar.pinnedRow(SidebarItem::settings);
    QTest::mouseClick(settings, Qt::LeftButton, {}, QPoint(settings->width() - 4, settings->height() / 2));
    EXPECT_EQ(navigation.selection(), SidebarItem::settings);
    EXPECT_EQ(marked(sidebar), std::vector<SidebarItem> { SidebarItem::settings });
    // The interface is fetched once and asked again after the next pick, so its state has to
    // follow the selection live.
    QAccessibleInterface *settingsRow = QAccessible::queryAccessibleInterface(settings);
    EXPECT_EQ(settingsRow->role(), QAccessible::ListItem) << "a row of the page list, not a check box";
    EXPECT_TRUE(settingsRow->state().selected) << "assistive technologies learn which row is selected";
    EXPECT_FALSE(settingsRow->state().checkable);

    press(sidebar, SidebarItem::overview);
    EXPECT_EQ(navigation.selection(), SidebarItem::overview);
    EXPECT_EQ(marked(sidebar), std::vector<SidebarItem> { SidebarItem::overview });
    EXPECT_FALSE(settingsRow->state().selected);

    // A row whose page is not there cannot be picked, by mouse or keyboard.
    press(sidebar, SidebarItem::largeFiles);
    // Making a row current is what keyboard movement does in an item view. The target is disabled
    // here, so neither this nor the click before it may change the selection.
    sidebar.list()->setCurrentIndex(sidebar.model().indexOf(SidebarItem::apps));
    EXPECT_EQ(navigation.selection(), SidebarItem::overview);

    navigation.setSelection(std::nullopt);
    // With no selection no row is marked, although the window then falls back to showing the
    // Overview page.
    EXPECT_TRUE(marked(sidebar).empty());
}

TEST(Sidebar, AScreenReaderActionOnARowOpensItsPageAndKeepsOneRowMarked)
{
    // Activity is added to the usual three pages because the test needs two list rows that can be
    // opened, to go from one to the other.
    test::WindowRig rig(
        {}, {}, { SidebarItem::overview, SidebarItem::activity, SidebarItem::settings, SidebarItem::cliAgents });
    rig.window->show();
    Sidebar &sidebar = *rig.window->sidebar();
    NavigationModel &navigation = rig.model.navigation();
    QAccessibleTableInterface *list = QAccessible::queryAccessibleInterface(sidebar.list())->tableInterface();
    ASSERT_TRUE(list);
    // The list is offered to assistive technologies as a one-column table, so a row is reached by
    // its model row number, headings included, and column 0.
    const auto listRow = [&](SidebarItem item) {
        return list->cellAt(sidebar.model().indexOf(item).row(), 0);
    };
    // Each row is acted on while the row before it is open: a list row after a pinned one and after
    // another list row.
    const std::pair<SidebarItem, std::function<QAccessibleInterface *()>> rows[] = {
        { SidebarItem::overview,
          [&] {
              return listRow(SidebarItem::overview);
          } },
        { SidebarItem::activity,
          [&] {
              return listRow(SidebarItem::activity);
          } },
        { SidebarItem::settings,
          [&] {
              return QAccessible::queryAccessibleInterface(sidebar.pinnedRow(SidebarItem::settings));
          } },
        { SidebarItem::cliAgents,
          [&] {
              return QAccessible::queryAccessibleInterface(sidebar.pinnedRow(SidebarItem::cliAgents));
          } },
    };
    // Starting on Settings makes the loop cover each kind of move: pinned to list (Overview), list
    // to list (Activity), list to pinned (Settings) and pinned to pinned (CLI and Agents).
    navigation.setSelection(SidebarItem::settings);
    // The second member is a function, so the accessible interface is looked up again at every use
    // and not held across selection changes.
    for (const auto &[item, row] : rows) {
        SCOPED_TRACE(int(item));
        EXPECT_FALSE(test::doFirstAction(row()).isEmpty());
        EXPECT_EQ(navigation.selection(), item);
        EXPECT_EQ(marked(sidebar), std::vector<SidebarItem> { item });
        const bool pinned = item == SidebarItem::settings || item == SidebarItem::cliAgents;
        // Pinned rows live outside the list, so the list's own selection must be empty while one
        // of them is open. A leftover there would have two rows reported as selected.
        EXPECT_EQ(selectedInList(sidebar), pinned ? std::vector<SidebarItem> {} : std::vector<SidebarItem> { item });
        for (const SidebarItem pinnedItem : { SidebarItem::settings, SidebarItem::cliAgents })
            EXPECT_EQ(QAccessible::queryAccessibleInterface(sidebar.pinnedRow(pinnedItem))->state().selected,
                      item == pinnedItem);
        // Acting on the open page's row again leaves it open and marked.
        test::doFirstAction(row());
        // A row that toggled would lose its mark on this second action.
        EXPECT_EQ(navigation.selection(), item);
        EXPECT_EQ(marked(sidebar), std::vector<SidebarItem> { item });
        EXPECT_TRUE(row()->state().selected);
        EXPECT_FALSE(row()->state().checked);
    }
    // A row without its page opens nothing.
    test::doFirstAction(listRow(SidebarItem::largeFiles));
    // The loop ended on CLI and Agents, so that is the page a refused action has to leave open.
    EXPECT_EQ(navigation.selection(), SidebarItem::cliAgents);
    EXPECT_TRUE(selectedInList(sidebar).empty());
}

TEST(Sidebar, TheKeyboardMovesThroughTheSidebarOpeningOnlyTheRowsItPicks)
{
    test::WindowRig rig;
    rig.window->show();
    rig.window->activateWindow();
    // A widget has keyboard focus only while its window is active, so the hasFocus checks below
    // depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window.get()));
    Sidebar &sidebar = *rig.window->sidebar();
    NavigationModel &navigation = rig.model.navigation();
    PinnedRow *settings = sidebar.pinnedRow(SidebarItem::settings);
    PinnedRow *cliAgents = sidebar.pinnedRow(SidebarItem::cliAgents);
    for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space }) {
        // Going back to the Overview before each key makes that key do the opening. Otherwise
        // Enter and Space would find Settings already open and prove nothing.
        navigation.setSelection(SidebarItem::overview);
        settings->setFocus(Qt::TabFocusReason);
        QTest::keyClick(settings, key);
        EXPECT_EQ(navigation.selection(), SidebarItem::settings) << key;
    }

    // Back from Settings through the pinned rows into the list: Settings stays open and alone marked, and
    // no row of the list is taken for the keyboard's.
    QTest::keyClick(settings, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(cliAgents->hasFocus());
    QTest::keyClick(cliAgents, Qt::Key_Backtab, Qt::ShiftModifier);
    QListView *list = sidebar.list();
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(navigation.selection(), SidebarItem::settings);
    EXPECT_EQ(marked(sidebar), std::vector<SidebarItem> { SidebarItem::settings });
    // Qt's item views can make a row current merely on gaining focus. Here that would open a page
    // just by tabbing past the list.
    EXPECT_FALSE(list->currentIndex().isValid());
    // An arrow key picks a row.
    QTest::keyClick(list, Qt::Key_Down);
    // With no current row, Down lands on the first row that can be picked. Search and the Storage
    // heading come earlier but are disabled, so it is the Overview.
    EXPECT_EQ(navigation.selection(), SidebarItem::overview);
    EXPECT_EQ(marked(sidebar), std::vector<SidebarItem> { SidebarItem::overview });
}

TEST(Sidebar, TheRowTheKeyboardIsOnShowsARing)
{
    test::WindowRig rig;
    rig.window->show();
    rig.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window.get()));
    QListView *list = rig.window->sidebar()->list();
    press(*rig.window->sidebar(), SidebarItem::overview);
    ASSERT_TRUE(list->hasFocus());
    const QImage clicked = list->viewport()->grab().toImage();
    // Overview is the only row with a page: the arrow keeps it, and now the keyboard is there.
    QTest::keyClick(list, Qt::Key_Down);
    // The pictures can be compared only if the same row is still selected, so that a difference
    // comes from the keyboard and not from a moved selection.
    ASSERT_EQ(rig.model.navigation().selection(), SidebarItem::overview);
    EXPECT_NE(list->viewport()->grab().toImage(), clicked);
}

TEST(Sidebar, SelectedRowWearsTheAccentWhileTheWindowIsActiveWhereverTheFocusIs)
{
    test::WindowRig rig;
    rig.window->show();
    rig.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window.get()));
    QListView *list = rig.window->sidebar()->list();
    const QRect row = list->visualRect(rig.window->sidebar()->model().indexOf(SidebarItem::overview));
    // The selection's fill, right of the title.
    const auto fill = [&] {
        // Samples one pixel, 20 in from the row's right edge and halfway down, where the fill is
        // not covered by the title's letters.
        return list->viewport()->grab().toImage().pixelColor(row.right() - 20, row.center().y()).name();
    };
    const QString accent = Theme::accent.resolve(list).name();

    list->setFocus();
    EXPECT_EQ(fill(), accent);
    // Working in the toolbar (or on a page) leaves the window active.
    rig.window->toolbar()->scopeMenu()->setFocus();
    EXPECT_EQ(fill(), accent);

    // A separate top-level window, since focus moving inside the main window would leave that
    // window active.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_NE(fill(), accent) << "another window in front: the quieter tone";
}

TEST(Sidebar, PickingThePageOnShowKeepsAPendingClean)
{
    test::WindowRig rig;
    rig.window->show();
    rig.model.navigation().setPendingClean(true);
    press(*rig.window->sidebar(), SidebarItem::overview);
    // The Overview is already open, so this click changes no page and the pending clean stays. The
    // next click does move to another page, and that drops it.
    EXPECT_TRUE(rig.model.navigation().pendingClean());
    QTest::mouseClick(rig.window->sidebar()->pinnedRow(SidebarItem::settings), Qt::LeftButton);
    EXPECT_FALSE(rig.model.navigation().pendingClean());
}

TEST(Sidebar, OptimizeShowsItsCountAndActivityNever)
{
    test::WindowRig rig;
    Sidebar &sidebar = *rig.window->sidebar();
    const auto badge = [&](SidebarItem item) {
        // toInt also turns a missing value into 0, so 0 here means no count to show, whether the
        // model answers with zero or with nothing.
        return sidebar.model().indexOf(item).data(SidebarModel::BadgeRole).toInt();
    };
    EXPECT_EQ(badge(SidebarItem::optimize), 0);
    sidebar.setWorthFixingCount(3);
    EXPECT_EQ(badge(SidebarItem::optimize), 3);
    EXPECT_EQ(badge(SidebarItem::activity), 0);
    sidebar.setWorthFixingCount(0);
    EXPECT_EQ(badge(SidebarItem::optimize), 0);
}

TEST(Sidebar, ColumnStaysBetween180And240Wide)
{
    test::WindowRig rig;
    // At 1200 wide the window has ample room, so the widths measured below come from the column's
    // own limits and not from a lack of space.
    rig.window->resize(1200, 700);
    rig.window->show();
    auto *split = rig.window->findChild<QSplitter *>();
    ASSERT_TRUE(split);
    EXPECT_EQ(rig.window->sidebar()->width(), 200);
    // Both requests add up to 1200 and overshoot a limit: 60 is held at 180, and 600 is cut to
    // 240.
    split->setSizes({ 60, 1140 });
    EXPECT_EQ(rig.window->sidebar()->width(), 180);
    split->setSizes({ 600, 600 });
    EXPECT_EQ(rig.window->sidebar()->width(), 240);
}
