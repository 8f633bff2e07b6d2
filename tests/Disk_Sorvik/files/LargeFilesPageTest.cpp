// The Large Files page over real stores and a scripted engine: what fills it in each state, its summary
// and filters, the bar's sums, enabled states, confirmation and the exact items it deletes, and the
// table's sorting, selection and row actions (never on a lossy row).

#include "tests/Disk_Sorvik/files/FilesRig.h"
#include "tests/support/AccessibleAction.h"
#include "tests/support/EventLoop.h"

#include "Disk_Sorvik/files/LargeFilesBar.h"
#include "Disk_Sorvik/files/LargeFilesFilters.h"
#include "Disk_Sorvik/files/LargeFilesTable.h"
#include "Disk_Sorvik/files/LargeFilesTableModel.h"
#include "Disk_Sorvik/files/LargeFilesView.h"
#include "Disk_Sorvik/frame/DeletingProgress.h"
#include "Disk_Sorvik/frame/ScanProgressLine.h"
#include "SorvikUI/controls/CopyButton.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/states/DeleteOutcome.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace sorvik;
using Content = LargeFilesView::Content;
using Model = LargeFilesTableModel;

namespace {

// Runs a real LargeFilesView and its table, filters and bar against the rig's stores, with the
// engine's answers scripted or given by hand. Most tests start with listed(), which brings the
// page to the fixture's list, then change a check, a selection or a filter and compare what the
// widgets show with what the stores and the engine received. Paths are the keys that tie rows,
// checks, selection and deletion together, which is why the items used throughout are named here.
// Wording and sorting are tested on items built in the test, without the page.
const std::string kHoliday = "/home/ann/Videos/holiday-2023.mkv";
const std::string kIso = "/home/ann/Downloads/debian-12.4.0-amd64-DVD-1.iso";
// The fixture's smallest row, and one the engine does not mark as selectable.
const std::string kPipBlob = "/home/ann/.cache/pip/http-v2/a3/blob";
// The three bytes are UTF-8 for U+FFFD, the replacement character, as left where a name could not
// be read as text. The path shown is therefore not the path on disk.
const std::string kLossy = "/home/ann/Downloads/\xEF\xBF\xBD.bin";

// The fixture's list with a lossy item that the engine would let be deleted.
json::Json withLossy()
{
    auto line = test::engineLine("large.json");
    // Marked selectable on purpose, so that the lossy flag alone has to keep it from being opened
    // or deleted.
    line["results"]["items"].push_back({ { "path", { { "display", kLossy }, { "lossy", true } } },
                                         { "kind", "file" },
                                         { "allocated_bytes", 150000000 },
                                         { "selectable", true } });
    return line;
}

// Dates count back from a fixed day 20,000, so 5 days ago is day 19,995 and a larger number is an
// earlier date. Without the last argument the item has no open date at all, which sorts
// differently from an old one.
LargeItem item(const std::string &path, std::uint64_t bytes, std::optional<int> openedDaysAgo = {})
{
    LargeItem item;
    item.path = { path, false };
    item.allocatedBytes = bytes;
    item.selectable = true;
    if (openedDaysAgo)
        item.opened = json::SystemTime(std::chrono::hours(24 * (20'000 - *openedDaysAgo)));
    return item;
}

class LargeFilesPageTest : public test::FilesTest
{
protected:
    // Created at the first call, so a test can choose whether the engine and the report are there
    // before the page. Shown and settled, as the tests check visibility and click in it.
    LargeFilesView &page()
    {
        if (!m_page) {
            m_page =
                std::make_unique<LargeFilesView>(scan, engineStore, jobs, access, large, cleanup, clock, actions());
            m_page->resize(1000, 640);
            m_page->show();
            run();
        }
        return *m_page;
    }

    // The page on the fixture's list.
    void listed(json::Json answer = test::engineLine("large.json"))
    {
        // Scripted first, because the run() inside loadReport() and the one inside page() already
        // deliver whatever is asked for. The final check stops this helper and not its caller.
        engine.script("large", std::move(answer));
        loadReport();
        page();
        run();
        ASSERT_EQ(page().state(), LargeFilesView::State::ofOwn(Content::list));
    }

    // Reads the model in its present row order, so the result also shows how the table is sorted.
    QStringList column(int column)
    {
        QStringList texts;
        Model *model = page().table()->tableModel();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }

    // Released before the fixture's stores, which the view holds on to until then.
    std::unique_ptr<LargeFilesView> m_page;
};

} // namespace

TEST_F(LargeFilesPageTest, TheContentFollowsTheScanTheEngineAndTheList)
{
    EXPECT_EQ(page().state().kind, PageKind::loading);
    loadReport();
    // No answer for the list is scripted yet, so the request stays open and the page can be seen
    // loading.
    EXPECT_EQ(page().state(), LargeFilesView::State::ofOwn(Content::loading)) << "the first list is on its way";
    // The whole request with the default filters: files from 100,000,000 bytes up, at most 1,000
    // of them, in the drive's scan.
    EXPECT_EQ(engine.last("large").args,
              (std::vector<std::string> { "large", "--min-size", "100000000", "--limit", "1000", "--scope", "drive" }));

    // Ends the open request by hand; the sentence given here is the one the page has to show.
    engine.finish(engine.last("large"), "failed", "The saved scan is damaged.");
    run();
    ASSERT_EQ(page().state(), LargeFilesView::State::ofOwn(Content::failed));
    EXPECT_EQ(test::labelText(page().contentView(), "message.title"), "Large Files Failed");
    EXPECT_EQ(test::labelText(page().contentView(), "message.text"), "The saved scan is damaged.");
    engine.script("large", test::engineLine("large.json"));
    QTest::mouseClick(page().action(), Qt::LeftButton); // Try Again
    run();
    ASSERT_EQ(page().state(), LargeFilesView::State::ofOwn(Content::list));
    // The totals come from the engine's answer and not from the rows: the fixture lists three, of
    // 4.83 GB, 3.99 GB and 210 MB, which add up to about 9.03 GB.
    EXPECT_EQ(page().summary()->text(), "14 files · 11.24 GB · the largest 1,000 shown");
    EXPECT_FALSE(page().banner()->parentWidget()->isVisible()) << "access is granted";

    // Folders reword the count at once; the answer's missing folder dates disable Last opened.
    page().filters()->foldersButton()->click();
    // Read before run(), so the new answer cannot have arrived: the wording changes with the click
    // alone.
    EXPECT_EQ(page().summary()->text(), "14 folders · 11.24 GB · the largest 1,000 shown");
    run();
    EXPECT_FALSE(page().filters()->openedMenu()->isEnabled());
    EXPECT_EQ(page().filters()->openedMenu()->toolTip(), "Folders have no open dates on this system.");
    EXPECT_EQ(settings.value(LargeFilesStore::kFoldersKey), PropertyValue(true));

    // An empty answer offers to reset the filters; a scan running disables that, not the size menu.
    engine.script("large",
                  test::with(test::with(test::engineLine("large.json"), "/results/items", json::Json::array()),
                             "/results/truncated", 0));
    page().filters()->sizeMenu()->setCurrentIndex(4);
    // A choice made in code does not emit activated, the signal Qt keeps for the user, so it is
    // sent by hand.
    emit page().filters()->sizeMenu()->activated(4);
    run();
    EXPECT_FALSE(page().summary()->isVisible());
    EXPECT_EQ(test::labelText(page().contentView(), "message.title"), "Nothing Matches");
    // Folders are still chosen from the click above, and the size is the one just picked, so the
    // message words both filters.
    EXPECT_EQ(test::labelText(page().contentView(), "message.text"), "No folders over 5 GB.");
    // Not answered in this test, so the scan is still running for all the checks that follow.
    scan.scan();
    run();
    ASSERT_TRUE(page().progressLine()) << "the scan's line above the list";
    auto *line = page().progressLine()->findChild<ScanProgressLine *>();
    ASSERT_TRUE(line) << "the progress line every page shares";
    EXPECT_EQ(line->phase()->text(), QStringLiteral("Reading folders\u2026"));
    EXPECT_FALSE(line->elapsed()->text().isEmpty()) << "with the time the scan has taken";
    EXPECT_FALSE(page().action()->isEnabled());
    EXPECT_TRUE(page().filters()->sizeMenu()->isEnabled());
    EXPECT_FALSE(page().filters()->foldersButton()->isEnabled());
}

TEST_F(LargeFilesPageTest, AScreenReaderActionOnATypeSegmentSwitchesTheListAndSavesIt)
{
    listed();
    // Goes through the accessibility interface, where no mouse event occurs. A segment that
    // listened for mouse clicks alone would stay as it was.
    EXPECT_EQ(test::doFirstAction(page().filters()->foldersButton()), QStringLiteral("Toggle"));
    EXPECT_EQ(page().summary()->text(), "14 folders · 11.24 GB · the largest 1,000 shown");
    EXPECT_EQ(settings.value(LargeFilesStore::kFoldersKey), PropertyValue(true));
    EXPECT_FALSE(page().filters()->filesButton()->isChecked());
    // Lets the folder list arrive before the switch back to files.
    run();
    EXPECT_EQ(test::doFirstAction(page().filters()->filesButton()), QStringLiteral("Toggle"));
    EXPECT_EQ(page().summary()->text(), "14 files · 11.24 GB · the largest 1,000 shown");
    EXPECT_FALSE(page().filters()->foldersButton()->isChecked());
}

TEST_F(LargeFilesPageTest, WithoutAScanThePageOffersOneAndAFolderScopeIsNamed)
{
    engine.script("report", test::ScriptedEngine::line("report", "not_found"));
    engineStore.start();
    scan.loadSaved();
    run();
    EXPECT_EQ(page().state().kind, PageKind::noScan);
    EXPECT_EQ(test::labelText(page().contentView(), "message.text"),
              QString::fromStdString("Scan " + ScanScope::drive().title() + " first."));
    // Here the banner does not exist at all, while on the list above it exists inside a hidden
    // parent.
    EXPECT_FALSE(page().banner()) << "access is not off";

    // The folder's name is shown on one line, what would hide or move text written out.
    test::TempDir home;
    // Creates the folder for real; a line break and an override are both allowed in a file name on
    // Linux.
    home.mkdir("R&D\nnotes\u202E");
    const std::string folder = (home / "R&D\nnotes\u202E").string();
    // Both answers are needed up front, as selecting the folder loads its report and then its
    // list.
    engine.script("report", test::engineLine("report.json"));
    engine.script("large", test::engineLine("large.json"));
    scan.select(ScanScope::forFolder(folder), false);
    run();
    ASSERT_EQ(page().state(), LargeFilesView::State::ofOwn(Content::list));
    EXPECT_TRUE(page().summary()->text().startsWith(QStringLiteral("In R&D\\x0anotes\\u202e: 14 files")))
        << page().summary()->text().toStdString();
    // The engine still gets the raw folder; an escaped one would name a folder that does not
    // exist.
    EXPECT_EQ(engine.last("large").args.back(), folder);
}

TEST_F(LargeFilesPageTest, TheBarSumsTheChecksAndDeletesExactlyThemAfterItsConfirmation)
{
    listed();
    LargeFilesBar *bar = page().bar();
    EXPECT_FALSE(bar->isVisible()) << "nothing checked";

    // Checked in the reverse of the list's order, so the list order expected below cannot come
    // from the order of checking.
    large.toggle(kIso);
    large.toggle(kHoliday);
    run();
    ASSERT_TRUE(bar->isVisible());
    // The rows show 4.83 GB and 3.99 GB, which would make 8.82. The bytes are summed first and
    // rounded once, which gives 8.83.
    EXPECT_EQ(bar->summary()->text(), "2 checked · 8.83 GB");
    EXPECT_EQ(bar->deleteButton()->text(), "Delete 2 Items…");
    EXPECT_EQ(bar->copyButton()->value(), QString::fromStdString(kHoliday + "\n" + kIso)) << "in list order";
    bar->showButton()->click();
    EXPECT_EQ(shownInFiles, (QStringList { QString::fromStdString(kHoliday), QString::fromStdString(kIso) }));

    // A duplicates search (another long job) disables the three actions and keeps the checked face.
    ASSERT_TRUE(jobs.tryStart(JobCenter::Job::Duplicates));
    for (QWidget *control :
         std::initializer_list<QWidget *> { bar->copyButton(), bar->showButton(), bar->deleteButton() })
        EXPECT_FALSE(control->isEnabled());
    // Frees the slot again. No run() follows before the click on Delete, so the buttons have to be
    // enabled again at once.
    jobs.finish(JobCenter::Job::Duplicates);

    // The alert does not block: the click returns with it open, and the test then reads it and
    // answers it.
    QTest::mouseClick(bar->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->text(), "Delete 2 items (8.83 GB)?");
    EXPECT_EQ(alert()->informativeText(),
              "holiday-2023.mkv\ndebian-12.4.0-amd64-DVD-1.iso\n"
              "They won’t go to the Trash. This can’t be undone.");
    confirm();
    run();
    // Read from the list file named in the request, so this is what the engine was told to delete
    // and not what the page displays.
    EXPECT_EQ(applied(), (std::vector<std::string> { kHoliday, kIso }));
    // The checks are dropped as the deletion starts, before the engine has answered, so the bar
    // cannot depend on them to stay visible.
    EXPECT_TRUE(large.checked().empty());
    ASSERT_EQ(bar->stage(), DeletionStage::deleting);
    EXPECT_TRUE(bar->isVisible()) << "the deletion shows while the checks are gone";
    EXPECT_EQ(bar->progress()->status()->text(), "Checking the items…");

    engine.answer(engine.last("apply"), test::engineLine("apply.json"));
    run();
    ASSERT_EQ(bar->stage(), DeletionStage::outcome);
    // The figures are those of the engine's answer, not the 8.83 GB that was checked.
    EXPECT_EQ(bar->outcome()->title()->text(), "Freed 8.59 GB · skipped 3");
    QTest::mouseClick(bar->outcome()->doneButton(), Qt::LeftButton);
    run();
    EXPECT_FALSE(bar->isVisible()) << "done, and nothing checked";
}

TEST_F(LargeFilesPageTest, ConfirmationsNameTheFirstFiveItems)
{
    // Builds file1.bin up to the given count, in order, so the expected names can be written out.
    const auto items = [](int count) {
        std::vector<LargeItem> list;
        for (int i = 1; i <= count; ++i)
            list.push_back(item("/data/file" + std::to_string(i) + ".bin", 1));
        return list;
    };
    const QString last = "They won’t go to the Trash. This can’t be undone.";
    // Sizes are in decimal units, 4,000,000 bytes being 4 MB, and a single item takes the
    // singular.
    EXPECT_EQ(LargeFilesBar::confirmationTitle(1, 4'000'000), "Delete 1 item (4 MB)?");
    EXPECT_EQ(LargeFilesBar::confirmationTitle(1205, 4'000'000'000), "Delete 1,205 items (4 GB)?");
    EXPECT_EQ(LargeFilesBar::confirmationText(items(1)), "file1.bin\n" + last);
    // Five names, each ending its line, and the closing sentence without a break: 5 in all. A line
    // for the others would make it 6.
    EXPECT_EQ(LargeFilesBar::confirmationText(items(5)).count('\n'), 5) << "five names, no others";
    EXPECT_EQ(LargeFilesBar::confirmationText(items(6)),
              "file1.bin\nfile2.bin\nfile3.bin\nfile4.bin\nfile5.bin\nand 1 other\n" + last);
    // 1,205 items less the five named leave 1,200, with the thousands separated.
    EXPECT_TRUE(LargeFilesBar::confirmationText(items(1205)).contains("\nand 1,200 others\n"));
    // The row's own confirmation has a blank line after the name, unlike the bar's.
    EXPECT_EQ(LargeFilesTable::confirmationText(item("/data/report.pdf", 1)), "report.pdf\n\n" + last);
}

TEST_F(LargeFilesPageTest, ColumnsSortStablyWithUndatedRowsAsTheDistantPast)
{
    Model model("/home/ann", [](const std::string &) {});
    // Listed out of size order, with two items of 300 bytes to show ties, one item with no open
    // date, and names that differ in case and in the length of their numbers.
    model.setItems({ item("/data/file10", 300, 5), item("/data/file9", 100), item("/data/File2", 300, 1),
                     item("/home/ann/a", 200, 9) },
                   false);
    const auto order = [&] {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.index(row, Model::nameColumn).data().toString();
        return names;
    };
    EXPECT_EQ(order(), (QStringList { "file10", "File2", "a", "file9" })) << "largest first, ties as listed";
    model.sort(Model::nameColumn, Qt::AscendingOrder);
    // Upper and lower case count alike, and 2, 9, 10 follow as numbers; compared character by
    // character, file10 would come before File2.
    EXPECT_EQ(order(), (QStringList { "a", "File2", "file9", "file10" })) << "numbers in names count as numbers";
    model.sort(Model::openedColumn, Qt::DescendingOrder);
    // Opened 1, 5 and 9 days ago, then the undated file9.
    EXPECT_EQ(order(), (QStringList { "File2", "file10", "a", "file9" })) << "never opened last";
    model.sort(Model::openedColumn, Qt::AscendingOrder);
    EXPECT_EQ(order().front(), "file9");
    model.sort(Model::locationColumn, Qt::AscendingOrder);
    // The three in /data tie and come in the order they were given to setItems(), not in that of
    // the previous sort, which had file9 ahead of file10. Each sort therefore starts from the list
    // as given.
    EXPECT_EQ(order(), (QStringList { "file10", "file9", "File2", "a" })) << "\"/data\" before \"~\"";
    model.sort(Model::sizeColumn, Qt::AscendingOrder);
    // The two of 300 bytes keep file10 before File2 in this direction too; turning the order round
    // does not turn the ties.
    EXPECT_EQ(order(), (QStringList { "file9", "a", "file10", "File2" }));
    model.sort(Model::checkColumn, Qt::DescendingOrder);
    EXPECT_EQ(order(), (QStringList { "file9", "a", "file10", "File2" })) << "the check box column does not sort";
}

TEST_F(LargeFilesPageTest, TheHeaderSortsTheTableAndTheSelectionFollowsItsItem)
{
    listed();
    LargeFilesTable *table = page().table();
    EXPECT_EQ(column(Model::sizeColumn), (QStringList { "4.83 GB", "3.99 GB", "210 MB" }));
    // Set on the store, so the table has to follow it by path to the last of the three rows.
    large.setSelection(kPipBlob);
    run();
    EXPECT_EQ(table->currentIndex().row(), 2);

    table->sortByColumn(Model::sizeColumn, Qt::AscendingOrder);
    EXPECT_EQ(column(Model::sizeColumn), (QStringList { "210 MB", "3.99 GB", "4.83 GB" }));
    // The smallest item is now first. The selection is held by path, so the row number changes and
    // the stored path does not.
    EXPECT_EQ(table->currentIndex().row(), 0) << "the selected item moved with the sort";
    EXPECT_EQ(large.selection(), kPipBlob);

    // Picking a row writes the store; a selection no row has returns to none while the table shows.
    table->selectRow(1);
    // Row 1 in ascending order is the 3.99 GB image. Read without run(), so the table writes its
    // selection to the store at once.
    EXPECT_EQ(large.selection(), kIso);
    large.setSelection(std::string("/nowhere"));
    run();
    EXPECT_FALSE(large.selection());
}

TEST_F(LargeFilesPageTest, RowActionsNeverOpenALossyRowAndDeleteOnlyTheirRow)
{
    listed(withLossy());
    LargeFilesTable *table = page().table();
    Model *model = table->tableModel();
    // The lookups give an optional and are used unchecked, because the three items are known to be
    // in this list. The rows stay valid for the whole test, as nothing sorts the table.
    const int lossy = *model->rowOf(kLossy);
    const int pip = *model->rowOf(kPipBlob);
    const int iso = *model->rowOf(kIso);

    // No check box for a row that cannot be deleted, lossy or not selectable.
    for (int row : { lossy, pip })
        EXPECT_FALSE(model->index(row, Model::checkColumn).data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(model->index(iso, Model::checkColumn).data(Qt::AccessibleTextRole),
              "Select debian-12.4.0-amd64-DVD-1.iso");

    // The caller owns the menu, so it is freed here after its entries are read. A separator is
    // written as "-" and a disabled entry gets "(off)", which lets one list compare order,
    // presence and state.
    const auto entries = [&](int row) {
        std::unique_ptr<QMenu> menu(table->menuFor(row));
        QStringList names;
        for (QAction *action : menu->actions())
            names << (action->isSeparator() ? "-" : action->text() + (action->isEnabled() ? "" : " (off)"));
        return names;
    };
    // Copying the path stays possible because it opens nothing; there is no Delete entry at all,
    // though the engine marked the item selectable.
    EXPECT_EQ(entries(lossy), (QStringList { "Preview (off)", "Show in Files (off)", "Copy Path" }));
    EXPECT_EQ(entries(pip), (QStringList { "Preview", "Show in Files", "Copy Path" }));
    EXPECT_EQ(entries(iso), (QStringList { "Preview", "Show in Files", "Copy Path", "-", "Delete…" }));
    // menuFor() has to return an empty menu here and not null, as the helper reads its actions
    // without a check.
    EXPECT_TRUE(entries(-1).isEmpty()) << "empty space below the rows";

    // Double-click and Space act on a readable row, never on a lossy one; Space is taken either way.
    for (int row : { lossy, iso }) {
        const QRect cell = table->visualRect(model->index(row, Model::nameColumn));
        // The plain click comes first because a Qt item view takes a double click only on the cell
        // that was pressed before it.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        // Space acts on the selected row, so the row is chosen explicitly and does not rest on the
        // clicks before.
        table->selectRow(row);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(table, &space);
        EXPECT_TRUE(space.isAccepted());
    }
    // Exactly one path in each list, though both rows were tried: the lossy one added nothing.
    EXPECT_EQ(shownInFiles, QStringList { QString::fromStdString(kIso) });
    EXPECT_EQ(previewed, QStringList { QString::fromStdString(kIso) });

    // Delete… of one row hands that row alone to the cleanup store and leaves the checks.
    large.toggle(kHoliday);
    // Opened after another item was checked, so a deletion that took the checks along would show
    // in the list sent to the engine.
    std::unique_ptr<QMenu> menu(table->menuFor(iso));
    // Delete… is the last entry of a deletable row's menu, as the comparison above established.
    menu->actions().back()->trigger();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->text(), "Delete 1 item (3.99 GB)?");
    confirm();
    run();
    EXPECT_EQ(applied(), std::vector<std::string> { kIso });
    // The check set before the deletion is still there, where the bar's own deletion clears the
    // checks.
    EXPECT_EQ(large.checked(), std::set<std::string> { kHoliday });

    // While that deletion runs the boxes take no clicks.
    EXPECT_FALSE(model->flags(model->index(*model->rowOf(kHoliday), Model::checkColumn)) & Qt::ItemIsUserCheckable);
}
