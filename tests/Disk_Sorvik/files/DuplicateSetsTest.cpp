// The Duplicates page's sets, copies and delete bar over real stores: the bar's sums and enabled states,
// its confirmation and the exact copies it hands to the cleanup store, its progress and outcome; the
// copies' check boxes under the selection rules, their menus, and the list's widths.

#include "tests/Disk_Sorvik/files/FilesRig.h"
#include "tests/SorvikKit/files/DuplicatesFixture.h"
#include "tests/support/EventLoop.h"

#include "Disk_Sorvik/files/CopiesModel.h"
#include "Disk_Sorvik/files/CopiesPane.h"
#include "Disk_Sorvik/files/DeleteBar.h"
#include "Disk_Sorvik/files/DuplicateSets.h"
#include "Disk_Sorvik/files/DuplicateSetsModel.h"
#include "Disk_Sorvik/frame/DeletingProgress.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/PullDownButton.h"
#include "SorvikUI/states/DeleteOutcome.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

using namespace sorvik;
using namespace sorvik::test;

namespace {

// The files rig with a delete bar over its stores. The bar exists before a test calls found(), so
// tests see it follow the stores through signals instead of being built over a finished state.
// Tests drive it through its buttons and actions or through the stores, and play the engine's part
// by answering the requests that result.
class DuplicateSetsTest : public test::FilesTest
{
protected:
    // The fixture's two sets found in the drive scope.
    void found(json::Json answer = test::engineLine("duplicates.json"))
    {
        // The order matters: the search needs the report and its scope, and the answer has to be
        // scripted before findDuplicates() sends the request that run() then completes.
        loadReport();
        duplicates.prepare(scan.report(), scan.scope());
        engine.scriptOnce("duplicates", std::move(answer));
        duplicates.findDuplicates(scan.report());
        run();
        // A failed ASSERT leaves this function, not the test that called it.
        ASSERT_TRUE(duplicates.result());
    }

    // Needs found() first, since it reads the stored result; an index outside the answer throws.
    const DuplicatesResult::Group &group(std::size_t index) const { return duplicates.result()->groups.at(index); }

    void tick(std::size_t set, std::size_t copy) { duplicates.toggle(group(set).members.at(copy), group(set)); }

    // As a member of the derived class it is built after the stores it refers to and destroyed
    // before them.
    DeleteBar bar { duplicates, cleanup, jobs };
};

} // namespace

TEST_F(DuplicateSetsTest, TheBarSumsTheTicksAndFollowsTheJobs)
{
    // The bar itself is never shown here, so isVisible() would be false in any case. isVisibleTo()
    // tells whether the button would show along with the bar.
    EXPECT_FALSE(bar.deleteButton()->isVisibleTo(&bar)) << "no answer, no bar";
    found();
    ASSERT_EQ(bar.stage(), DeletionStage::ticked);
    EXPECT_EQ(bar.summary()->text(), "2 sets · 9.4 MB in extra copies");
    EXPECT_EQ(bar.deleteButton()->text(), "Delete Copies");
    EXPECT_FALSE(bar.deleteButton()->isEnabled());
    EXPECT_FALSE(bar.deselectAll()->isEnabled());

    tick(0, 0);
    EXPECT_EQ(bar.summary()->text(), "1 copy selected");
    EXPECT_EQ(bar.deleteButton()->text(), "Delete 1 Copy (4.7 MB)");
    EXPECT_TRUE(bar.deleteButton()->isEnabled());
    EXPECT_TRUE(bar.deselectAll()->isEnabled());

    // Ticking only the clone frees nothing of its own.
    tick(1, 2);
    // The count goes from 1 to 2 while the size stays at 4.7 MB: the title counts ticks but sums
    // only what deleting them frees.
    EXPECT_EQ(bar.deleteButton()->text(), "Delete 2 Copies (4.7 MB)");

    // A scan (or a search) disables deleting but not the menu.
    scan.scan();
    run();
    EXPECT_FALSE(bar.deleteButton()->isEnabled());
    EXPECT_TRUE(bar.selectMenu()->isEnabled());
    engine.answer(engine.last("scan"), test::engineLine("scan-report.json"));
    run();
    // The button comes back without a new tick, so the selection outlived the scan.
    EXPECT_TRUE(bar.deleteButton()->isEnabled());

    // Another page's deletion keeps the selection face, with both disabled.
    ASSERT_TRUE(cleanup.deleteItems({ "/home/ann/Videos/big.mkv" }, CleanupStore::Kind::large));
    run();
    // The running deletion is of the kind large, so this bar does not show its progress; it only
    // locks its controls, this time the Select menu as well.
    EXPECT_EQ(bar.stage(), DeletionStage::ticked);
    EXPECT_FALSE(bar.deleteButton()->isEnabled());
    EXPECT_FALSE(bar.selectMenu()->isEnabled());

    // Triggering the action directly does not go through the disabled button. Keep Newest ticks
    // the old beach copy, where Keep Oldest would tick the new one; the two intro copies are
    // ticked either way.
    bar.keepNewest()->trigger();
    EXPECT_EQ(duplicates.selection().paths, (std::set<std::string> { kBeachOld, kIntroCopy, kIntroClone }));
    bar.deselectAll()->trigger();
    EXPECT_TRUE(duplicates.selection().empty());
}

// Select is a pull-down a screen reader can use: it says it has a menu, its actions open the menu after the
// call returns (never inside it, where the reader's call would wait for the menu to close), and its items
// are found under it.
TEST_F(DuplicateSetsTest, SelectIsAPullDownWithItsItemsUnderIt)
{
    found();
    auto *select = bar.findChild<QWidget *>(QStringLiteral("duplicates.bar.select"));
    ASSERT_TRUE(select);
    // Qt owns the accessible interface, so it is not deleted here.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(select);
    EXPECT_EQ(accessible->role(), QAccessible::ButtonMenu);
    EXPECT_TRUE(accessible->state().hasPopup);
    ASSERT_GT(accessible->childCount(), 0);
    // The menu is taken as the last child, as other children may come before it; the role check
    // confirms the pick.
    QAccessibleInterface *menu = accessible->child(accessible->childCount() - 1);
    ASSERT_EQ(menu->role(), QAccessible::PopupMenu);
    QStringList items;
    for (int i = 0; i < menu->childCount(); ++i) {
        // Separators have another role and are left out of the names.
        if (menu->child(i)->role() == QAccessible::MenuItem)
            items << menu->child(i)->text(QAccessible::Name);
    }
    EXPECT_EQ(items, (QStringList { "Keep Newest", "Keep Oldest", "Deselect All" }));
}

TEST_F(DuplicateSetsTest, DeleteTitlesCountCopiesWithGroupedNumbers)
{
    // With nothing ticked the title leaves out both count and size.
    EXPECT_EQ(DeleteBar::deleteTitle(0, 0), "Delete Copies");
    EXPECT_EQ(DeleteBar::deleteTitle(1, 1'000'000), "Delete 1 Copy (1 MB)");
    // Sizes are decimal: 4,718,592 bytes over 1,000,000 is 4.72, shown as 4.7 MB.
    EXPECT_EQ(DeleteBar::deleteTitle(2, 4'718'592), "Delete 2 Copies (4.7 MB)");
    EXPECT_EQ(DeleteBar::deleteTitle(1234, 5'600'000'000), "Delete 1,234 Copies (5.6 GB)");
}

TEST_F(DuplicateSetsTest, ConfirmingDeletesExactlyTheTickedCopiesAndTheBarFollowsTheDeletion)
{
    found();
    bar.keepOldest()->trigger();
    // The click returns while the alert is still open, so the alert must not block in a loop of
    // its own; otherwise the next line would wait for an answer that nobody gives.
    QTest::mouseClick(bar.deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->text(), "Delete 3 Copies (9.4 MB)?");
    EXPECT_EQ(alert()->informativeText(),
              "One copy of each file stays. Deleted copies don’t go to the Trash. This can’t be undone.");
    // button() gives null when the box has no standard Cancel button; reject() then closes it
    // instead.
    alert()->button(QMessageBox::Cancel) ? alert()->button(QMessageBox::Cancel)->click() : alert()->reject();
    run();
    EXPECT_EQ(engine.count("apply"), 0u) << "Cancel changes nothing";
    EXPECT_EQ(duplicates.selection().paths.size(), 3u);

    QTest::mouseClick(bar.deleteButton(), Qt::LeftButton);
    confirm();
    run();
    EXPECT_EQ(applied(), (std::vector<std::string> { kBeachNew, kIntroCopy, kIntroClone }));
    EXPECT_TRUE(duplicates.selection().empty()) << "the ticks clear once the deletion started";

    ASSERT_EQ(bar.stage(), DeletionStage::deleting);
    EXPECT_EQ(bar.progress()->status()->text(), "Checking the copies…");
    // A maximum of 0, equal to the minimum, is how a QProgressBar shows that it is busy without a
    // known share.
    EXPECT_EQ(bar.progress()->bar()->maximum(), 0);
    // The bar redraws at most every 100 ms: each text shows once its redraw is due.
    const auto shows = [&](const char *text) {
        // run() delivers the engine's message to the store; the wait after it gives the bar time
        // for its delayed redraw.
        run();
        return test::runEventsUntil([&] { return bar.progress()->status()->text() == text; });
    };
    // The message has no items_total, which the text shows as 0.
    engine.progress(engine.last("apply"), { { "phase", "deleting" }, { "items_done", 2 } });
    EXPECT_TRUE(shows("Deleting… 2 of 0"));
    EXPECT_EQ(bar.progress()->bar()->maximum(), 0) << "no total: indeterminate";
    engine.progress(engine.last("apply"), { { "phase", "deleting" }, { "items_done", 1500 }, { "items_total", 2000 } });
    EXPECT_TRUE(shows("Deleting… 1500 of 2000"));
    // 1500 of 2000 is three quarters. Multiplying across checks that without relying on the bar's
    // own scale and without rounding.
    EXPECT_EQ(bar.progress()->bar()->value() * 4, bar.progress()->bar()->maximum() * 3);

    engine.answer(engine.last("apply"), test::engineLine("apply.json"));
    run();
    ASSERT_EQ(bar.stage(), DeletionStage::outcome);
    // These figures come from the recorded answer in apply.json, not from the three copies ticked
    // above.
    EXPECT_EQ(bar.outcome()->title()->text(), "Freed 8.59 GB · skipped 3");
    EXPECT_EQ(bar.outcome()->note()->text(),
              "Kept 1 copy, because no other copy of it is left. Kept 1 item, because it "
              "changed since the scan. Scan again to see what is there now.");
    // No run() follows: the stage changes within the click itself.
    QTest::mouseClick(bar.outcome()->doneButton(), Qt::LeftButton);
    EXPECT_EQ(bar.stage(), DeletionStage::ticked);
}

TEST_F(DuplicateSetsTest, AFailedDeletionKeepsItsSentenceUntilDone)
{
    found();
    bar.keepNewest()->trigger();
    QTest::mouseClick(bar.deleteButton(), Qt::LeftButton);
    confirm();
    run();
    // The title is in the bar's own words, while the engine's sentence goes into the note
    // unchanged.
    engine.finish(engine.last("apply"), "failed", "The saved scan changed; search again.");
    run();
    ASSERT_EQ(bar.stage(), DeletionStage::outcome);
    EXPECT_EQ(bar.outcome()->title()->text(), "Delete Failed");
    EXPECT_EQ(bar.outcome()->note()->text(), "The saved scan changed; search again.");
}

TEST_F(DuplicateSetsTest, ADeletionThatCannotStartLeavesTheTicksAndSaysWhy)
{
    found();
    bar.keepNewest()->trigger();
    QTest::mouseClick(bar.deleteButton(), Qt::LeftButton);
    // A scan starts while the alert is up.
    ASSERT_TRUE(jobs.tryStart(JobCenter::Job::Scan));
    // The alert was opened while the job center was free, so it is the start at confirmation that
    // gets refused. Nothing is sent and the ticks stay for another try.
    confirm();
    run();
    EXPECT_EQ(engine.count("apply"), 0u);
    EXPECT_EQ(duplicates.selection().paths.size(), 3u);
    EXPECT_EQ(bar.summary()->text(), "Finish the running task first.");
    jobs.finish(JobCenter::Job::Scan);
    // The reason gives way to the usual summary as soon as the job ends, without a run() in
    // between.
    EXPECT_EQ(bar.summary()->text(), "3 copies selected");
}

TEST_F(DuplicateSetsTest, CopiesFollowTheTickRulesAndLossyCopiesHaveNoMenu)
{
    auto answer = test::engineLine("duplicates.json");
    // Marks the first copy of the second set as lossy; it becomes row 0 of the pane once that set
    // is selected.
    answer["results"]["groups"][1]["members"][0]["path"]["lossy"] = true;
    found(answer);
    // Crumbs start at "Home" for the searched folder that is the home folder.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home/ann");
    DuplicateSets sets(duplicates, jobs, actions());
    // HOME is put back right after the construction, yet the trail checked below still starts at
    // "Home", so the home folder is read while the page is built.
    qputenv("HOME", home);
    sets.resize(1000, 600);
    duplicates.setSelectedGroup(kIntroSet);
    CopiesPane *pane = sets.pane();
    ASSERT_TRUE(pane);
    CopiesModel *model = pane->model();
    const auto checkable = [&](int row) {
        return bool(model->flags(model->index(row)) & Qt::ItemIsUserCheckable);
    };
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_FALSE(checkable(0)) << "a lossy copy is never ticked";
    EXPECT_EQ(pane->menuFor(0), nullptr) << "and never opened";
    EXPECT_TRUE(checkable(1));
    EXPECT_TRUE(checkable(2));

    // The lossy copy stays as the one kept, so both others may go.
    EXPECT_TRUE(model->setData(model->index(1), Qt::Checked, Qt::CheckStateRole));
    // The store wants one copy of a set to stay. Row 0 cannot be ticked and fills that part, so
    // the last other copy may be ticked as well.
    EXPECT_TRUE(model->setData(model->index(2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(duplicates.selection().paths, (std::set<std::string> { kIntroCopy, kIntroClone }));
    EXPECT_EQ(model->data(model->index(2), Qt::CheckStateRole), Qt::Checked);
    EXPECT_EQ(model->data(model->index(1), Qt::AccessibleTextRole), "Delete the copy in Copy");
    EXPECT_EQ(model->data(model->index(1), CopiesModel::TrailRole), "Home › Music › Copy");

    // While a deletion runs no box takes a click, and each still shows its tick.
    ASSERT_TRUE(jobs.tryStart(JobCenter::Job::Cleanup));
    EXPECT_FALSE(checkable(1));
    // The model refuses the change itself, so a caller that skips the flags cannot untick a copy
    // either.
    EXPECT_FALSE(model->setData(model->index(1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(model->data(model->index(1), Qt::CheckStateRole), Qt::Checked);
    jobs.finish(JobCenter::Job::Cleanup);

    // The caller owns the menu that menuFor() returns.
    std::unique_ptr<QMenu> menu(pane->menuFor(2));
    ASSERT_TRUE(menu);
    QStringList entries;
    for (QAction *action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries, (QStringList { "Preview", "Show in Files", "-", "Copy Path" }));
    menu->actions()[0]->trigger();
    menu->actions()[1]->trigger();
    // Index 3, because the separator takes index 2.
    menu->actions()[3]->trigger();
    EXPECT_EQ(previewed, QStringList { QString::fromStdString(kIntroClone) });
    EXPECT_EQ(shownInFiles, QStringList { QString::fromStdString(kIntroClone) });
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(kIntroClone));
}

TEST_F(DuplicateSetsTest, TheListPicksTheStoresSetAndKeepsItsWidthRule)
{
    // The limit is not a fixed share of the width: 420 of 1000 is 42 percent, 259 of 600 about 43
    // and 220 of 500 is 44.
    EXPECT_EQ(DuplicateSets::listMaximum(1000), 420);
    EXPECT_EQ(DuplicateSets::listMaximum(600), 259);
    EXPECT_EQ(DuplicateSets::listMaximum(500), 220);

    found();
    DuplicateSets sets(duplicates, jobs, actions());
    sets.resize(900, 600);
    sets.show();
    run();
    EXPECT_EQ(sets.pane()->group().sha256, group(0).sha256) << "the store picks the first set";
    EXPECT_EQ(sets.sets()->currentIndex().row(), 0);

    // From here the choice goes from the list to the store and on to the pane; the last step below
    // goes the other way, from the store to the page.
    sets.sets()->setCurrentIndex(sets.model()->index(1));
    EXPECT_EQ(duplicates.selectedGroup(), kIntroSet);
    EXPECT_EQ(sets.pane()->subtitle()->text(), "3 copies of 2.4 MB");

    // An id that matches no set leaves the page without a pane, and pane() returns null while the
    // placeholder shows.
    duplicates.setSelectedGroup(std::string("gone"));
    EXPECT_FALSE(sets.pane());
    EXPECT_EQ(sets.placeholder()->text(), "Select a set to see its copies.");
}
