// A name that holds characters which hide or reorder text (a right-to-left override, a line break, a
// zero-width space) shows escaped wherever the file pages show a name or a path from the engine: rows,
// tooltips, screen-reader texts, headers and the confirmations of a deletion.

#include "tests/Disk_Sorvik/files/FilesRig.h"
#include "tests/Disk_Sorvik/files/SearchRig.h"

#include "Disk_Sorvik/files/CopiesModel.h"
#include "Disk_Sorvik/files/CopiesPane.h"
#include "Disk_Sorvik/files/DuplicateSetsModel.h"
#include "Disk_Sorvik/files/LargeFilesTableModel.h"
#include "Disk_Sorvik/files/SearchBar.h"
#include "Disk_Sorvik/files/SearchResultsModel.h"

using namespace sorvik;

namespace {

// A zero-width space in the folder; a right-to-left override and a line break in the name.
const std::string kFolder = "/home/ann/Pic\u200Btures";
const std::string kName = "\u202Efdp.tmp\nold";
// Holds all three characters at once; a place that shows the name alone gets the override and the
// line break.
const std::string kPath = kFolder + "/" + kName;

// Shown with no character that hides or moves text, and with at least one written out.
::testing::AssertionResult escaped(const QString &text)
{
    // The line break is looked for between "tmp" and "old" and not on its own, since tooltips and
    // confirmations may have line breaks of their own.
    const bool hidden =
        text.contains(QChar(0x202E)) || text.contains(QChar(0x200B)) || text.contains(QStringLiteral("tmp\nold"));
    if (hidden || !text.contains(QStringLiteral("\\u2")))
        return ::testing::AssertionFailure() << "shown as \"" << text.toStdString() << '"';
    return ::testing::AssertionSuccess();
}

// Two copies of 2,000 bytes, of which one can go, hence 2,000 reclaimable. The second path is
// plain, so a row that showed it in place of the first would fail the check for an escape.
DuplicatesResult::Group set()
{
    DuplicatesResult::Group group;
    group.sha256 = "ab";
    group.sizeBytes = 2000;
    group.reclaimableBytes = 2000;
    group.members = { { { kPath, false }, 2000 }, { { "/home/ann/Downloads/copy.tmp", false }, 2000 } };
    return group;
}

class HiddenCharacters : public test::FilesTest
{
};

} // namespace

TEST_F(HiddenCharacters, FilePagesShowNamesAndPathsEscaped)
{
    // Pairs a label with a function that builds its view when called, so the building too happens
    // under the label's trace in the loop below.
    struct Place
    {
        const char *where;
        std::function<QStringList()> texts;
    };
    const std::vector<PathValue> roots { { "/home/ann", false } };
    // A further place that shows engine names is covered by adding an entry; its texts all have to
    // contain the name or the folder, or escaped() fails them.
    const Place places[] = {
        { "duplicate set row",
          [] {
              // The model lives as long as the call; the texts are returned as strings of their
              // own.
              DuplicateSetsModel model;
              model.setGroups({ set() });
              return QStringList { model.index(0).data().toString(),
                                   model.index(0).data(Qt::AccessibleTextRole).toString() };
          } },
        { "copies pane title",
          [&] {
              // Captures the fixture because the pane needs its stores. The references stay valid,
              // as the loop runs within this test.
              CopiesPane pane(duplicates, jobs, actions());
              pane.setGroup(set(), roots);
              return QStringList {
                  pane.findChild<QWidget *>(QStringLiteral("duplicates.copies.title"))->accessibleName()
              };
          } },
        { "copy row of the first copy",
          [&] {
              CopiesModel model("/home/ann", {});
              model.setGroup(set(), roots);
              const QModelIndex first = model.index(0);
              return QStringList { first.data().toString(), first.data(CopiesModel::TrailRole).toString(),
                                   first.data(Qt::ToolTipRole).toString(),
                                   first.data(Qt::AccessibleDescriptionRole).toString() };
          } },
        { "large files row",
          [] {
              LargeFilesTableModel model("/home/ann", {});
              LargeItem item;
              item.path = { kPath, false };
              // Selectable and not lossy, the kind of row that has a check box, whose
              // screen-reader text names the item.
              item.selectable = true;
              model.setItems({ item }, false);
              const auto cell = [&](int column, int role) {
                  return model.index(0, column).data(role).toString();
              };
              return QStringList { cell(LargeFilesTableModel::nameColumn, Qt::ToolTipRole),
                                   cell(LargeFilesTableModel::locationColumn, Qt::ToolTipRole),
                                   cell(LargeFilesTableModel::checkColumn, Qt::AccessibleTextRole) };
          } },
        { "search confirmation of the ticked hits",
          [] {
              return QStringList { SearchBar::confirmText({ kName }) };
          } },
        { "search row and its own deletion",
          [] {
              // A rig with its own engine and page, separate from the fixture's, and gone with its
              // alert when the call returns.
              test::SearchRig rig;
              // The characters are put into the engine's answer, so they pass through the reading
              // of the answer before they reach the row.
              json::Json answer = test::engineLine("search.json");
              answer["results"]["items"][0]["path"]["display"] = kPath;
              answer["results"]["items"][0]["name"]["display"] = kName;
              rig.engine.script("search", answer);
              rig.page();
              rig.searchFor(SearchQuery::withText("receipt"));
              SearchTable &table = *rig.page().table();
              SearchResultsModel &rows = *table.results();
              // Found by the raw path: the escaping belongs to the shown text, and the row is
              // still known by the path the engine sent. confirmDelete() below takes the raw path
              // for the same reason.
              const int row = rows.row(kPath);
              const auto cell = [&](int column, int role) {
                  return rows.index(row, column).data(role).toString();
              };
              QStringList texts { cell(SearchResultsModel::name, Qt::ToolTipRole),
                                  cell(SearchResultsModel::where, Qt::ToolTipRole),
                                  cell(SearchResultsModel::tick, Qt::AccessibleTextRole) };
              table.confirmDelete(kPath);
              auto *alert = rig.page().findChild<QMessageBox *>();
              texts << (alert ? alert->informativeText() : QStringLiteral("no alert"));
              return texts;
          } },
    };
    // Uses an expectation that does not stop the test, so one run names all the places that fail.
    for (const Place &place : places) {
        SCOPED_TRACE(place.where);
        for (const QString &text : place.texts())
            EXPECT_TRUE(escaped(text));
    }
}
