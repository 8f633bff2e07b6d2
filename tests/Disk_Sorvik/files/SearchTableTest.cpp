// The results table: matched parts of names (counted in Unicode scalars), the cells of each kind of hit,
// ticks and their refusal, the header's order asking for a new search, and the row actions.

#include "tests/Disk_Sorvik/files/SearchRig.h"

#include "Disk_Sorvik/files/SearchResultsModel.h"
#include "Disk_Sorvik/files/SearchTableDelegate.h"
#include "SorvikKit/records/SelectionFile.h"
#include "shared/text/Format.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <numeric>

using namespace sorvik;
using namespace std::chrono_literals;
using NameRun = SearchTableDelegate::Run;
using Column = SearchResultsModel::Column;

namespace {

// Decodes the UTF-8 literal into a QString, whose own indexes are UTF-16 units, and passes the
// ranges on still counted in scalars. The conversion between the two counts is therefore left to
// runs(), which is what the cases below measure.
std::vector<NameRun> highlighted(const char *name, std::vector<SearchItem::MatchRange> ranges)
{
    return SearchTableDelegate::runs(QString::fromUtf8(name), ranges);
}

// A separator has no useful text, so it becomes a dash in the list. The expected lists can then
// pin where the groups of the menu are divided as well as the order of its titles.
QStringList entries(QMenu *menu)
{
    QStringList list;
    for (QAction *action : menu->actions())
        list << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return list;
}

// Compares the whole title, with its ellipsis where it has one, and gives null when none matches.
// The callers use the result at once, so ask for a title the menu holds.
QAction *entry(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Starts each table test from a finished search for "receipt". The tests rely on its order: row 0
// is the file kReceipt, row 1 the folder kReceiptApp and row 2 the lossy hit, which has no date
// and no tick box.
struct TableRig : test::SearchRig
{
    TableRig()
    {
        page();
        searchFor(SearchQuery::withText("receipt"));
    }

    SearchTable &table() { return *page().table(); }
    SearchResultsModel &rows() { return *table().results(); }
    // Looks the index up again at each call, so a test need not hold one across a search that may
    // replace the rows.
    QModelIndex cell(int row, int column) { return rows().index(row, column); }

    // The row of a path, as shown.
    int row(const std::string &path) { return rows().row(path); }
};

} // namespace

// The expected runs of a case, joined together, spell the whole name again: runs() has to return
// the unmatched text too, in reading order, with matched and unmatched parts kept apart.
TEST(SearchTable, MatchedPartsOfNamesAreCountedInUnicodeScalars)
{
    // The second value of a run says whether the text matched.
    const auto bold = [](const char *text) {
        return NameRun { QString::fromUtf8(text), true };
    };
    const auto plain = [](const char *text) {
        return NameRun { QString::fromUtf8(text), false };
    };
    struct Case
    {
        const char *what;
        const char *name;
        // Start and end in scalars, the end not included: { 0, 2 } on "abcdefg" marks "ab".
        std::vector<SearchItem::MatchRange> ranges;
        std::vector<NameRun> runs;
    };
    // In the first case 2 to 5 and 4 to 9 join into 2 to 9, which is cut at the name's seven
    // letters and leaves "cdefg". The party popper takes two UTF-16 units but counts as one, so 1
    // to 6 is exactly "party"; counted in QString units, the range would begin inside the
    // surrogate pair. In the accent case A, m, e and the combining accent make four, so "l" stays
    // plain, though a reader sees three letters before it.
    const Case cases[] = {
        { "overlapping ranges mark their union", "abcdefg", { { 2, 5 }, { 4, 9 } }, { plain("ab"), bold("cdefg") } },
        { "a range past the end marks nothing", "abcdefg", { { 9, 12 } }, { plain("abcdefg") } },
        { "ranges are taken by their start",
          "abcdefg",
          { { 4, 6 }, { 0, 2 } },
          { bold("ab"), plain("cd"), bold("ef"), plain("g") } },
        { "a range inside an earlier one adds nothing",
          "abcdefg",
          { { 0, 5 }, { 1, 3 } },
          { bold("abcde"), plain("fg") } },
        { "no ranges", "abc", {}, { plain("abc") } },
        { "accented letters",
          "Hotel r\u00E9ceipt \u2014 Z\u00FCrich.pdf",
          { { 6, 13 }, { 16, 22 } },
          { plain("Hotel "), bold("r\u00E9ceipt"), plain(" \u2014 "), bold("Z\u00FCrich"), plain(".pdf") } },
        { "a character outside the basic plane is one scalar",
          "\U0001F389party",
          { { 1, 6 } },
          { plain("\U0001F389"), bold("party") } },
        { "a letter and its combining accent are two scalars",
          "Ame\u0301lie",
          { { 0, 4 } },
          { bold("Ame\u0301"), plain("lie") } },
        { "CJK", "\u65E5\u672C\u8A9E.txt", { { 0, 2 } }, { bold("\u65E5\u672C"), plain("\u8A9E.txt") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(highlighted(c.name, c.ranges), c.runs);
    }
}

TEST(SearchTable, CellsOfEachHit)
{
    TableRig rig;
    // The cells below are addressed by row number up to row 2, so the test ends here if the search
    // gave another number of hits.
    ASSERT_EQ(rig.rows().rowCount(), 3);
    EXPECT_EQ(rig.cell(0, Column::name).data().toString(), QStringLiteral("receipt-2024.pdf"));
    // The cell shortens the home folder to a tilde and leaves the file name to the Name column.
    // The tooltip on the same cell holds the full path.
    EXPECT_EQ(rig.cell(0, Column::where).data().toString(), QStringLiteral("~/Documents/Taxes"));
    EXPECT_EQ(rig.cell(0, Column::where).data(Qt::ToolTipRole).toString(), QString::fromStdString(test::kReceipt));
    EXPECT_EQ(rig.cell(0, Column::size).data().toString(), QStringLiteral("246 KB"));
    EXPECT_EQ(rig.cell(0, Column::kind).data().toString(), QStringLiteral("Documents"));
    EXPECT_EQ(rig.cell(1, Column::kind).data().toString(), QStringLiteral("Folder"));
    // An invalid variant means there is no tooltip at all; an ordinary file has nothing to explain
    // about its size.
    EXPECT_FALSE(rig.cell(0, Column::size).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(rig.cell(2, Column::size).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Shares its space with another file, so it may free less."));
    // An invalid variant also converts to an empty string, so the model may answer with either for
    // a hit without a date.
    EXPECT_EQ(rig.cell(2, Column::modified).data().toString(), QString()) << "no date, no text";
    EXPECT_FALSE(rig.cell(2, Column::modified).data(Qt::ToolTipRole).isValid());

    // A file that shares its storage with another copy (a reflink, a snapshot) says that deleting it frees
    // nothing.
    test::SearchRig sharing;
    // A second rig with its own search, because the three hits above do not include one whose
    // storage is shared in this way. Its first hit is marked and its second is not, so the tooltip
    // has to follow the row.
    sharing.searchSharingTheFirstHit();
    SearchResultsModel &sharingRows = *sharing.page().table()->results();
    EXPECT_EQ(sharingRows.index(0, Column::size).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Shares its storage with another copy. Deleting it frees nothing while that copy stays."));
    EXPECT_FALSE(sharingRows.index(1, Column::size).data(Qt::ToolTipRole).isValid());

    // Only a hit the engine may delete, with an exact path, has a tick box.
    EXPECT_TRUE(rig.cell(0, Column::tick).flags().testFlag(Qt::ItemIsUserCheckable));
    // A tick box has no text of its own, so the name of the file goes into the accessible text.
    // Without it a screen reader could not tell one box from the next.
    EXPECT_EQ(rig.cell(0, Column::tick).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Select receipt-2024.pdf"));
    EXPECT_FALSE(rig.cell(2, Column::tick).flags().testFlag(Qt::ItemIsUserCheckable)) << "lossy and not selectable";
    // Qt's item delegate draws a box for a valid check state, an unticked one too. To show no box,
    // the model has to return nothing here.
    EXPECT_FALSE(rig.cell(2, Column::tick).data(Qt::CheckStateRole).isValid());

    // Within a week (or in the future): how long ago; from a week on: the date alone.
    const SystemTime now { std::chrono::seconds(1'797'431'400) };
    // The age is taken off the present, so a negative age gives a moment in the future.
    const auto text = [&](auto ago) {
        return SearchResultsModel::modifiedText(now - ago, now).toStdString();
    };
    // The expected words come from Format itself, so these lines pin which of the two forms is
    // chosen and not its wording. Six days still reads as an age; seven days exactly is already a
    // date.
    EXPECT_EQ(text(std::chrono::hours(24 * 6)), Format::ago(now - std::chrono::hours(24 * 6), { "", "", now }));
    EXPECT_EQ(text(std::chrono::hours(24 * 7)), Format::date(now - std::chrono::hours(24 * 7)));
    EXPECT_EQ(text(-std::chrono::hours(1)), Format::ago(now + std::chrono::hours(1), { "", "", now }));
}

TEST(SearchTable, TicksGoThroughTheStoreAndStopWhileALongJobRuns)
{
    TableRig rig;
    // The tick is written through the model but read back from the store's set of paths and then
    // from the cell, so the two have to agree.
    EXPECT_TRUE(rig.rows().setData(rig.cell(0, Column::tick), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(rig.search().checked(), std::set<std::string> { test::kReceipt });
    EXPECT_EQ(rig.cell(0, Column::tick).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // Calling setData directly passes by the item flags, which would stop a click in the view. The
    // model has to refuse the lossy row itself, and the set keeps its one path.
    rig.rows().setData(rig.cell(2, Column::tick), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(rig.search().checked().size(), 1u) << "the lossy hit cannot be ticked";

    // The running job has nothing to do with this search: it is enough that the job centre is
    // busy. Row 1 is used below because it is not ticked yet, so a tick that slipped through would
    // be a change.
    ASSERT_TRUE(rig.model.jobs().tryStart(JobCenter::Job::Duplicates));
    EXPECT_FALSE(rig.cell(1, Column::tick).flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_FALSE(rig.rows().setData(rig.cell(1, Column::tick), Qt::Checked, Qt::CheckStateRole));
    // The test deletes the menu it gets from menuFor(). Copying a path changes nothing on the
    // disk, so it stays enabled while Delete waits.
    QMenu *menu = rig.table().menuFor(0);
    EXPECT_FALSE(entry(menu, QStringLiteral("Delete…"))->isEnabled());
    EXPECT_TRUE(entry(menu, QStringLiteral("Copy Path"))->isEnabled());
    delete menu;
    // The row was not touched in between, so its box has to come back from the end of the job
    // alone.
    rig.model.jobs().finish(JobCenter::Job::Duplicates);
    EXPECT_TRUE(rig.cell(1, Column::tick).flags().testFlag(Qt::ItemIsEnabled));
}

TEST(SearchTable, ReturnTicksTheSelectedRowAndSpaceStillPreviews)
{
    TableRig rig;
    // Selects the row, sends the key straight to the table and reports whether the table accepted
    // it. An ignored key press would travel on to the parent widgets, so acceptance is checked
    // apart from the effect.
    const auto key = [&](int row, Qt::Key pressed) {
        rig.table().selectRow(row);
        QKeyEvent event(QEvent::KeyPress, pressed, Qt::NoModifier);
        QApplication::sendEvent(&rig.table(), &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(key(0, Qt::Key_Return));
    EXPECT_TRUE(key(1, Qt::Key_Enter));
    // Qt has separate codes for the main Return key and the keypad's Enter; one of each was
    // pressed, and both have to tick.
    EXPECT_EQ(rig.search().checked(), (std::set<std::string> { test::kReceipt, test::kReceiptApp }));
    EXPECT_TRUE(rig.previewed.empty());
    EXPECT_TRUE(key(rig.row(test::kLossyHit), Qt::Key_Return)) << "taken, though the lossy hit has no box";
    // Still the two paths from before: the key was taken on the lossy row and had no effect there.
    EXPECT_EQ(rig.search().checked().size(), 2u);
    EXPECT_EQ(rig.cell(0, Column::name).data(Qt::AccessibleDescriptionRole),
              "Return ticks or unticks it, Space previews it.");
}

TEST(SearchTable, HeadersAskTheEngineForTheirOneOrder)
{
    TableRig rig;
    QHeaderView *header = rig.table().horizontalHeader();
    // Section -1 is Qt's way to show no sort arrow. The first search has no chosen order, so an
    // arrow on a column would be untrue.
    EXPECT_EQ(header->sortIndicatorSection(), -1) << "best matches show no indicator";
    // Clicks the middle of a header section, in the coordinates of the header's viewport, then
    // lets the search that may follow finish, so the lines after a click can read its result.
    const auto click = [&](int column) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
        rig.settle();
    };

    // Counted after the rig's own search, so the differences below come from the clicks.
    const auto before = rig.engine.count("search");
    click(Column::size);
    EXPECT_EQ(rig.search().query().sort, SearchQuery::Sort::size);
    EXPECT_EQ(header->sortIndicatorSection(), Column::size);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(rig.engine.count("search"), before + 1);
    // A new order is the same search asked again, so it goes out with "--no-save", unlike the
    // search that follows a deletion further down.
    EXPECT_EQ(rig.engine.last("search").args,
              test::withScope({ "search", "receipt", "--sort", "size", "--limit", "500", "--no-save" },
                              rig.model.scan().scope()));

    // A QHeaderView left to itself turns the arrow round on a second click. Size has one direction
    // here, largest first, so the arrow has to stay and no request may go out.
    click(Column::size);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder) << "a second click keeps the direction";
    EXPECT_EQ(rig.engine.count("search"), before + 1) << "and searches nothing";

    // These three columns have no order to ask for. A click on them must leave the arrow on Size,
    // since the rows are still in that order.
    for (const int fixed : { int(Column::where), int(Column::kind), int(Column::tick) }) {
        click(fixed);
        EXPECT_EQ(header->sortIndicatorSection(), Column::size);
    }
    EXPECT_EQ(rig.engine.count("search"), before + 1);

    // The direction belongs to the column: names run from A onwards, while dates, like sizes,
    // start at the top end.
    click(Column::name);
    EXPECT_EQ(rig.search().query().sort, SearchQuery::Sort::name);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    click(Column::modified);
    EXPECT_EQ(rig.search().query().sort, SearchQuery::Sort::modified);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST(SearchTable, RowActions)
{
    TableRig rig;
    QMenu *menu = rig.table().menuFor(0);
    ASSERT_TRUE(menu);
    // The dash sets the one action that removes something apart from those that only show or copy.
    EXPECT_EQ(entries(menu),
              (QStringList { "Show in Files", "Preview", "Show in Overview", "Copy Path", "—", "Delete…" }));
    entry(menu, QStringLiteral("Show in Files"))->trigger();
    entry(menu, QStringLiteral("Preview"))->trigger();
    entry(menu, QStringLiteral("Copy Path"))->trigger();
    delete menu;
    // One entry is added for each request, and each entry is a list of paths. One list with one
    // path therefore means that the desktop was asked once, for this file.
    EXPECT_EQ(rig.shownInFiles, std::vector { QStringList { QString::fromStdString(test::kReceipt) } });
    EXPECT_EQ(rig.previewed, std::vector { QString::fromStdString(test::kReceipt) });
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(test::kReceipt));
    EXPECT_EQ(rig.search().recents().front(), SearchQuery::withText("receipt"))
        << "showing a file remembers the search";

    // A lossy path is never handed to the desktop; it can still be copied; it cannot be deleted.
    const int lossy = rig.row(test::kLossyHit);
    menu = rig.table().menuFor(lossy);
    // The separator goes together with Delete, so the menu does not end in a bare line.
    EXPECT_EQ(entries(menu), (QStringList { "Show in Files", "Preview", "Show in Overview", "Copy Path" }));
    entry(menu, QStringLiteral("Show in Files"))->trigger();
    entry(menu, QStringLiteral("Preview"))->trigger();
    entry(menu, QStringLiteral("Copy Path"))->trigger();
    delete menu;
    // The first two entries were triggered for the lossy row, yet both lists still hold just the
    // request made for row 0. Copy Path did replace the clipboard's text.
    EXPECT_EQ(rig.shownInFiles.size(), 1u);
    EXPECT_EQ(rig.previewed.size(), 1u);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(test::kLossyHit));
    // The signal is emitted directly, which tests what the table does on a double-click without
    // relying on the timing of two real clicks.
    emit rig.table().doubleClicked(rig.cell(lossy, Column::where));
    EXPECT_EQ(rig.shownInFiles.size(), 1u);

    // A double-click shows the row in Files; the space bar previews the selected row only.
    QTest::mouseClick(rig.table().viewport(), Qt::LeftButton, {},
                      rig.table().visualRect(rig.cell(1, Column::where)).center());
    // The click has to reach the store as a path, because the space bar below previews the store's
    // selection.
    EXPECT_EQ(rig.search().selection(), test::kReceiptApp);
    emit rig.table().doubleClicked(rig.cell(1, Column::where));
    EXPECT_EQ(rig.shownInFiles.back(), QStringList { QString::fromStdString(test::kReceiptApp) });
    QTest::keyClick(&rig.table(), Qt::Key_Space);
    EXPECT_EQ(rig.previewed.back(), QString::fromStdString(test::kReceiptApp));
    // With nothing selected the key has nothing to preview. It is sent as an event made here,
    // since keyClick() does not report whether the event was accepted, and it carries the text " "
    // as a real key press would.
    rig.search().setSelection(std::nullopt);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&rig.table(), &space);
    EXPECT_TRUE(space.isAccepted()) << "swallowed without a selection";
    // The two previews are those of row 0 and of row 1; the last press added none.
    EXPECT_EQ(rig.previewed.size(), 2u);
}

TEST(SearchTable, ShowInOverviewOpensTheFolderOfTheHit)
{
    TableRig rig;
    // The answer to "ls" is set up first, because opening a folder in the overview asks the engine
    // for its contents. The overview also needs the scan's report and scope before it can show a
    // folder.
    rig.engine.script("ls", test::engineLine("ls.json"));
    rig.model.overview().refresh(rig.model.scan().report(), rig.model.scan().scope());
    rig.run();
    QMenu *menu = rig.table().menuFor(rig.row(test::kReceipt));
    entry(menu, QStringLiteral("Show in Overview"))->trigger();
    delete menu;
    rig.run();
    EXPECT_EQ(rig.model.navigation().selection(), SidebarItem::overview);
    // The arguments begin with the command, so index 1 is the folder asked for. For a file this is
    // its parent.
    EXPECT_EQ(rig.engine.last("ls").args.at(1), "/home/ann/Documents/Taxes") << "a file's folder";

    menu = rig.table().menuFor(rig.row(test::kReceiptApp));
    entry(menu, QStringLiteral("Show in Overview"))->trigger();
    delete menu;
    rig.run();
    EXPECT_EQ(rig.engine.last("ls").args.at(1), test::kReceiptApp) << "a folder itself";
}

TEST(SearchTable, DeletingOneRowTicksOnlyThatRow)
{
    TableRig rig;
    // Another row is ticked beforehand. If Delete added to the ticks instead of replacing them,
    // that folder would be deleted as well.
    rig.search().toggle(test::kReceiptApp);
    rig.table().show();
    QMenu *menu = rig.table().menuFor(rig.row(test::kReceipt));
    entry(menu, QStringLiteral("Delete…"))->trigger();
    delete menu;
    // The alert is found after trigger() has returned, so it does not block its caller; its
    // buttons can be pressed from here.
    auto *alert = rig.page().findChild<QMessageBox *>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("Delete 1 item (246 KB)?"));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("receipt-2024.pdf\n\nIt won’t go to the Trash. This can’t be undone."));
    alert->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    rig.run();
    EXPECT_EQ(rig.engine.last("search").args,
              test::withScope({ "search", "receipt", "--limit", "500" }, rig.model.scan().scope()))
        << "the search runs again, saved";
    // The engine receives the path of a file that lists what to delete. The contents are compared,
    // and the folder ticked earlier must not be among them.
    const auto apply = rig.engine.last("apply");
    EXPECT_EQ(test::readFile(apply.args.at(1)), SelectionFile::contents({ test::kReceipt }));
    EXPECT_TRUE(rig.search().checked().empty());
}

TEST(SearchTable, ColumnsShareTheWidthBetweenTheirMinimumsAndIdeals)
{
    TableRig rig;
    // A table of its own, outside the page, so that the test alone decides its width.
    SearchTable table(rig.search(), rig.model.jobs(), rig.model.overview(), rig.model.navigation(), rig.clock,
                      "/home/ann", {});
    table.show();
    QHeaderView *header = table.horizontalHeader();
    const auto widths = [&] {
        std::vector<int> list;
        for (int column = 0; column < header->count(); ++column)
            list.push_back(header->sectionSize(column));
        return list;
    };
    struct Case
    {
        int width;
        std::vector<int> expected; // tick, name, where, size, modified, kind
    };
    // Besides the 28 of the tick column, the ideals add up to 300 + 240 + 84 + 110 + 110 = 844 and
    // the minimums to 180 + 120 + 70 + 90 + 70 = 530. At 400 the columns still take 558, so the
    // table is wider than its viewport.
    const Case cases[] = {
        { 2000, {} }, // wide: the ideals, the rest to Name and Where
        { 28 + 844, { 28, 300, 240, 84, 110, 110 } }, // the ideals exactly
        { 28 + 530, { 28, 180, 120, 70, 90, 70 } }, // the minimums exactly
        { 400, { 28, 180, 120, 70, 90, 70 } }, // never below them
    };
    // The same table goes from the widest case to the narrowest, so each step also checks that
    // columns give width back.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // The columns share the viewport, not the widget. Adding the difference between the two,
        // the frame for instance, makes the viewport exactly as wide as the case says.
        table.resize(c.width + table.width() - table.viewport()->width(), 300);
        QApplication::processEvents();
        const auto shown = widths();
        // An empty list stands for the wide case, where the shares of Name and Where are left
        // open: both must exceed their ideals while Size keeps its own.
        if (c.expected.empty()) {
            EXPECT_GT(shown[Column::name], 300);
            EXPECT_GT(shown[Column::where], 240);
            EXPECT_EQ(shown[Column::size], 84);
            EXPECT_EQ(std::accumulate(shown.begin(), shown.end(), 0), table.viewport()->width())
                << "the rows reach the edge";
        } else {
            EXPECT_EQ(shown, c.expected);
        }
    }
}
