// The Apps page offscreen over the scripted app model: the table's sorting, sizes and ticks, the detail
// pane's data grouped by place, the uninstall sheet's ticks and its warning for a running app, the
// uninstall bar from the checked apps through the run to its outcome, the messages that stand in for the
// list, and the leftovers deletion of exactly what its confirmation named.

#include "tests/Disk_Sorvik/apps/AppsRig.h"
#include "tests/SorvikKit/apps/LeftoversFixture.h"
#include "tests/support/AccessibleAction.h"
#include "tests/support/OpenAlert.h"
#include "tests/support/TabStops.h"
#include "tests/support/UnnamedControls.h"

#include "Disk_Sorvik/apps/AppDetailPane.h"
#include "Disk_Sorvik/apps/AppsTable.h"
#include "Disk_Sorvik/apps/AppsTableModel.h"
#include "Disk_Sorvik/apps/AppsView.h"
#include "Disk_Sorvik/apps/LeftoversBar.h"
#include "Disk_Sorvik/apps/LeftoversView.h"
#include "Disk_Sorvik/apps/UninstallBar.h"
#include "Disk_Sorvik/apps/UninstallSheet.h"
#include "SorvikKit/records/SelectionFile.h"
#include "SorvikUI/controls/SearchEdit.h"
#include "SorvikUI/states/DeleteOutcome.h"
#include "SorvikUI/states/EngineStoppedView.h"
#include "SorvikUI/states/PageMessage.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace sorvik;
using Strings = std::vector<std::string>;

namespace {

// The store, the table and the engine's arguments all identify an app by its path, not by its
// bundle id, so this one string serves as row key, checked entry and command argument in the tests
// below.
const std::string kGimp = "/var/lib/flatpak/app/org.gimp.GIMP";

// Each test builds its own rig, so no ticks, selection or scripted answers carry over. The
// inherited constructors matter for ViewRig(true), which starts the rig with an engine that
// refuses. Call show() first, because the other helpers go through the view it creates.
struct ViewRig : test::AppsRig
{
    using AppsRig::AppsRig;

    // The page shown with the fixture's apps (the page's own load answered).
    AppsView &show(json::Json apps = test::engineLine("apps.json"))
    {
        // The answer has to be in place before the page exists, since showing the page is what
        // makes it ask for the apps. Tests pass an edited copy to see the page over other apps or
        // over an error.
        engine.script("apps", std::move(apps));
        // The view gets the rig's own stores and the same fake process table, so a test can tick
        // an app through the model or change what is running and watch the open page react.
        view = std::make_unique<AppsView>(
            AppsView::Stores { model.scan(), model.engine(), model.jobs(), model.apps(), model.cleanup(), clock },
            running);
        view->resize(1100, 700);
        view->show();
        // The load is answered through queued work and events, so without this the returned view
        // could still be waiting for its list.
        settle();
        return *view;
    }

    // Selects the app's row as a click would, with its details answered.
    void select(const std::string &id, json::Json details = test::engineLine("app.json"))
    {
        // Selecting a row sends the "app" request, so its answer is queued before the selection is
        // made.
        engine.scriptOnce("app", std::move(details));
        // The row is looked up by path each time because sorting and searching move it. The index
        // points at the name column, and the Rows flag below widens the selection to the whole
        // row.
        const QModelIndex row = view->tableModel()->index(view->tableModel()->rowOf(id), AppsTableModel::name);
        view->table()->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        settle();
    }

    // The sheet for the selected app, opened from the detail pane's Uninstall… button.
    UninstallSheet &openSheet()
    {
        // Opening the sheet takes an answer of its own, apart from the one that filled the pane in
        // select(), so select an app first and let this queue the second.
        engine.scriptOnce("app", test::engineLine("app.json"));
        view->detailPane()->uninstallButton()->click();
        settle();
        // EXPECT_NE and not ASSERT_NE, because gtest's fatal assertions return from the function
        // without a value and so cannot be used in one that returns a reference.
        EXPECT_NE(view->sheet(), nullptr);
        return *view->sheet();
    }

    // Runs the model's work and the event loop until the condition holds (the sheet looks off the main
    // thread).
    bool until(const std::function<bool()> &condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        // Two queues have to move for a worker's result to show: Qt's events and the model's
        // scripted work. The helper turns the first, and the condition turns the second before
        // each look. The result is false when the limit passes first, so callers wrap it in
        // ASSERT_TRUE.
        return test::runEventsUntil(
            [&] {
                run();
                return condition();
            },
            limit);
    }

    // The arguments of each engine call whose first word is the command, in the order sent, so
    // back() is the latest call and an empty result shows that the command was not sent at all.
    std::vector<Strings> sent(const std::string &command) const
    {
        std::vector<Strings> all;
        for (const auto &args : engine.sentArgs())
            if (args.front() == command)
                all.push_back(args);
        return all;
    }

    // Null until show(). As a member of the derived rig it is destroyed before the base's model
    // and engine, which it was built over.
    std::unique_ptr<AppsView> view;
};

// Reads the display text of one column in the model's current row order. Sorting and searching in
// the view change these rows directly, with no proxy model between, so the result is what the user
// sees from top to bottom.
QStringList column(const AppsTableModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

// The data list's rows as "title size", group headers marked with "# ".
QStringList dataRows(const AppDetailPane &pane)
{
    QStringList rows;
    // Direct children only, so that a row's own labels and nested widgets are not taken for rows.
    // The order is that of the list's child widgets. A row with both labels gives a line such as
    // "# Caches 78.6 MB" for a group or "App 412.3 MB" for the app, an item without them gives "
    // item", and other widgets are left out.
    for (QWidget *row : pane.dataList()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const auto *title = row->findChild<QLabel *>(QStringLiteral("row.title"));
        const auto *size = row->findChild<QLabel *>(QStringLiteral("row.size"));
        if (title && size)
            rows << (row->objectName() == QStringLiteral("detail.group") ? QStringLiteral("# ") : QString()) +
                    title->text() + QStringLiteral(" ") + size->text();
        else if (row->objectName() == QStringLiteral("detail.item"))
            rows << QStringLiteral("  item");
    }
    return rows;
}

} // namespace

// ---- the table and the detail pane ------------------------------------------------------------------

TEST(AppsView, TableSortsBySizeFirstShowsSizesAndTicksOnlyWhatCanBeUninstalled)
{
    ViewRig rig;
    AppsView &view = rig.show();
    // Fatal on purpose: when a message stands in for the list, the checks on rows below would only
    // fail in confusing ways.
    ASSERT_EQ(view.state(), AppsView::State::ofOwn(AppsView::Shown::browser));
    const AppsTableModel &model = *view.tableModel();

    // Largest first, with the whole footprint (app and data) as the size.
    EXPECT_EQ(column(model, AppsTableModel::name), (QStringList { "GIMP", "Obsidian", "Caf\uFFFD Radio", "Files" }));
    // GIMP's 509.1 MB is more than the 412.3 MB its app alone takes in the detail pane; the rest
    // is its data.
    EXPECT_EQ(column(model, AppsTableModel::size), (QStringList { "509.1 MB", "118.5 MB", "1.1 MB", "8 KB" }));
    EXPECT_EQ(model.index(1, AppsTableModel::version).data().toString(), QStringLiteral("—"));

    view.table()->sortByColumn(AppsTableModel::name, Qt::AscendingOrder);
    EXPECT_EQ(column(model, AppsTableModel::name), (QStringList { "Caf\uFFFD Radio", "Files", "GIMP", "Obsidian" }));
    // Sorting by size must compare the byte counts and not the shown texts: as text "1.1 MB" would
    // come before "8 KB", but Files with its 8 KB is the smallest.
    view.table()->sortByColumn(AppsTableModel::size, Qt::AscendingOrder);
    EXPECT_EQ(column(model, AppsTableModel::name).front(), QStringLiteral("Files"));

    // The package manager's app and the one whose path is not exact have no tick, and refuse one.
    for (int row = 0; row < model.rowCount(); ++row) {
        const InstalledApp &app = model.appAt(row);
        const QModelIndex tick = model.index(row, AppsTableModel::tick);
        SCOPED_TRACE(app.name);
        // The expected value comes from the app's own data, and three answers of the model must
        // agree with it: the checkable flag, whether a check state exists at all, and whether
        // setData accepts a tick.
        const bool tickable = !app.system && !app.path.lossy;
        EXPECT_EQ(bool(model.flags(tick) & Qt::ItemIsUserCheckable), tickable);
        EXPECT_EQ(tick.data(Qt::CheckStateRole).isValid(), tickable);
        // The view hands out a const model, and setData is not const. The accepted calls really
        // tick their rows, which is what fills the checked set compared after the loop.
        EXPECT_EQ(const_cast<AppsTableModel &>(model).setData(tick, Qt::Checked, Qt::CheckStateRole), tickable);
    }
    // Two of the four apps took the tick, and they are recorded by path. The refused ones must
    // leave no trace here, since this set decides what the uninstall works on.
    EXPECT_EQ(rig.model.apps().checked(),
              (std::set<std::string> { kGimp, "/home/ann/Applications/Obsidian-1.5.3.AppImage" }));

    // The search narrows the rows by name, letter case ignored.
    view.searchField()->setText(QStringLiteral("gIm"));
    EXPECT_EQ(column(model, AppsTableModel::name), QStringList { "GIMP" });
}

TEST(AppsView, TabMeetsTheSwitchAndTheSearchFieldBeforeTheList)
{
    ViewRig rig;
    AppsView &view = rig.show();
    const QList<QWidget *> stops = test::tabStopsAfter(view.installedButton(), 6);
    const auto search = stops.indexOf(view.searchField());
    // indexOf gives -1 for a widget that is not among the six stops. Without this check a missing
    // search field would let the comparison below pass for a table at any position; a missing
    // table fails it by itself.
    ASSERT_GE(search, 0);
    EXPECT_GT(stops.indexOf(view.table()), search) << "the list after the controls above it";
}

TEST(AppsView, DetailPaneShowsTheSelectedAppsDataGroupedByPlace)
{
    ViewRig rig;
    AppsView &view = rig.show();
    // isVisibleTo asks whether the widget would show if the page did, so the check does not depend
    // on the offscreen window's own state.
    EXPECT_TRUE(view.detailPane()->placeholder()->isVisibleTo(&view));

    rig.select(kGimp);
    const AppDetailPane &pane = *view.detailPane();
    // The scope goes along with the path, and "--" ends the options, so that a path beginning with
    // a dash could not be read as one.
    EXPECT_EQ(rig.sent("app").back(), (Strings { "app", "--scope", "drive", "--", kGimp }));
    EXPECT_EQ(pane.name()->text(), QStringLiteral("GIMP"));
    EXPECT_EQ(pane.version()->text(), QStringLiteral("2.10.36"));
    EXPECT_TRUE(pane.uninstallButton()->isEnabled());
    // The app first, then one group per place in alphabetical order with its total, each item below.
    EXPECT_EQ(dataRows(pane),
              (QStringList { "App 412.3 MB", "# App data 0 bytes", "  item", "# Caches 78.6 MB", "  item",
                             "# Flatpak data 16.8 MB", "  item", "# Settings 1.3 MB", "  item" }));

    // The package manager's app is shown, but offers no uninstall.
    rig.select("/usr/share/applications/org.gnome.Nautilus.desktop");
    // The pane must follow the new selection and drop GIMP's button state: the same button that
    // was enabled above is now hidden, not merely disabled.
    EXPECT_EQ(pane.name()->text(), QStringLiteral("Files"));
    EXPECT_FALSE(pane.uninstallButton()->isVisibleTo(&view));
}

// A name or path that holds characters which hide or reorder text shows escaped in the table, the pane
// and the sheet; an ampersand in a name reads as itself on a button.
TEST(AppsView, NamesAndPathsWithHiddenCharactersShowEscaped)
{
    const std::string name = "GIMP & \u202Eevil";
    const std::string path = kGimp + "\u200B";
    json::Json apps = test::engineLine("apps.json");
    apps["results"][0]["name"] = name;
    apps["results"][0]["path"]["display"] = path;
    json::Json details = test::engineLine("app.json");
    // The details repeat the edited list entry, so the pane and the sheet get the same name and
    // path as the table whichever answer they read.
    details["results"]["app"] = apps["results"][0];
    details["results"]["leftovers"][0]["path"]["display"] = "/home/ann/.config/GI\u200BMP";

    ViewRig rig;
    // Set before the sheet opens, because the warning line and the Quit button, which also carry
    // the name, appear only for a running app.
    rig.running->setRunning({ "org.gimp.GIMP" });
    AppsView &view = rig.show(apps);
    rig.select(path, details);
    const AppsTableModel &model = *view.tableModel();
    const int row = model.rowOf(path);
    // Joins the texts of all labels with this object name. If no label matches, the result is
    // empty and fails the check for an escape below, so a renamed label cannot make the test pass
    // unseen.
    const auto labels = [](const QWidget *root, const char *objectName) {
        QStringList texts;
        for (const QLabel *label : root->findChildren<QLabel *>(QString::fromLatin1(objectName)))
            texts << label->text();
        return texts.join(QLatin1Char('|'));
    };
    QStringList shown { model.index(row, AppsTableModel::name).data(Qt::ToolTipRole).toString(),
                        model.index(row, AppsTableModel::tick).data(Qt::AccessibleTextRole).toString(),
                        view.detailPane()->name()->text(), labels(view.detailPane(), "item.path") };

    rig.engine.scriptOnce("app", details);
    view.detailPane()->uninstallButton()->click();
    rig.settle();
    ASSERT_NE(view.sheet(), nullptr);
    UninstallSheet &sheet = *view.sheet();
    // The running look happens on a worker thread, so the warning can appear after settle() has
    // returned; its text is read only once it is visible.
    ASSERT_TRUE(rig.until([&] { return sheet.findChild<QWidget *>(QStringLiteral("sheet.open"))->isVisible(); }));
    shown << labels(&sheet, "sheet.name") << labels(&sheet, "sheet.path") << labels(&sheet, "sheet.openText");
    for (const QString &text : shown) {
        EXPECT_FALSE(text.contains(QChar(0x202E)) || text.contains(QChar(0x200B))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\\u20"))) << text.toStdString();
    }
    // Qt takes a single ampersand in a button's text as the mark of a shortcut key and shows a
    // double one as "&". The label texts above need no doubling, but the button's text must hold
    // "&&".
    EXPECT_EQ(sheet.findChild<QPushButton *>(QStringLiteral("sheet.quit"))->text(),
              QStringLiteral("Quit GIMP && \\u202eevil"));
    EXPECT_TRUE(sheet.uninstallButton()->text().startsWith(QStringLiteral("Uninstall GIMP && \\u202eevil (")))
        << sheet.uninstallButton()->text().toStdString();
}

// ---- the uninstall sheet and bar --------------------------------------------------------------------

TEST(AppsView, SheetTicksTheSafeLeftoversAndHandsExactlyTheTickedOnesOn)
{
    ViewRig rig;
    rig.show();
    rig.select(kGimp);
    UninstallSheet &sheet = rig.openSheet();
    EXPECT_EQ(sheet.title(), QStringLiteral("Uninstall GIMP"));

    // Named after the app (high, medium) ticked; the shared, low one left alone.
    const auto boxes = sheet.boxes(0);
    // Fatal, because the indexes up to 3 are used below.
    ASSERT_EQ(boxes.size(), 4);
    // A screen reader meets each row as a check box named by its place and size, and nothing unnamed.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(boxes[1])->text(QAccessible::Name),
              boxes[1]->text() + QStringLiteral(", ") + sheet.findChildren<QLabel *>("sheet.leftoverSize")[1]->text());
    EXPECT_EQ(test::unnamedControls(&sheet), QStringList {});
    std::vector<bool> ticked;
    for (QCheckBox *box : boxes)
        ticked.push_back(box->isChecked());
    EXPECT_EQ(ticked, (std::vector<bool> { true, true, true, false }));
    // The shared item is left unticked, yet the sum equals the table's 509.1 MB, since that item
    // counts 0 bytes.
    EXPECT_EQ(sheet.freesLine()->text(), QStringLiteral("Frees about 509.1 MB."));

    // Unticking the cache and ticking the shared data changes what goes and what it frees.
    boxes[1]->click();
    // A screen reader's toggle counts as much as a click.
    QAccessibleInterface *shared = QAccessible::queryAccessibleInterface(boxes[3]);
    ASSERT_NE(shared, nullptr);
    // The accessibility interface bypasses mouse handling, so the sheet has to react to the change
    // of state itself. A handler tied to mouse clicks alone would leave the sums and the arguments
    // below wrong.
    shared->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(boxes[3]->isChecked());
    // Taking off the 78.6 MB cache leaves 412.3 + 16.8 + 1.3 = 430.4 MB, and the shared data adds
    // 0 bytes. The button must show the same sum as this line.
    EXPECT_EQ(sheet.freesLine()->text(), QStringLiteral("Frees about 430.4 MB."));
    EXPECT_EQ(sheet.uninstallButton()->text(), QStringLiteral("Uninstall GIMP (430.4 MB)"));

    ASSERT_TRUE(sheet.uninstallButton()->isEnabled());
    sheet.uninstallButton()->click();
    rig.settle();
    // After "--" the first path names the app and the rest are what goes, which is why GIMP's path
    // stands twice: its own files are the first item. The unticked cache is absent and the shared
    // folder, ticked by hand, is present.
    EXPECT_EQ(
        rig.sent("uninstall").back(),
        (Strings { "uninstall", "--yes", "--progress", "--scope", "drive", "--", kGimp, kGimp, "/home/ann/.config/GIMP",
                   "/home/ann/.var/app/org.gimp.GIMP", "/home/ann/.local/share/gegl-0.4" }));
    // Starting the run closes the sheet; progress and outcome belong to the bar.
    EXPECT_EQ(rig.view->sheet(), nullptr);
}

TEST(AppsView, SheetWarnsWhileTheAppRunsAndAsksItToQuit)
{
    ViewRig rig;
    rig.running->setRunning({ "org.gimp.GIMP" });
    AppsView &view = rig.show();
    rig.select(kGimp);
    UninstallSheet &sheet = rig.openSheet();

    const auto *open = sheet.findChild<QWidget *>(QStringLiteral("sheet.open"));
    ASSERT_NE(open, nullptr);
    // The sheet opens before the first look at the process table has come back, so the test waits
    // for the warning instead of expecting it at once.
    ASSERT_TRUE(rig.until([&] { return open->isVisible(); }));
    EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("sheet.openText"))->text(), QStringLiteral("GIMP is open."));
    EXPECT_FALSE(sheet.uninstallButton()->isEnabled());

    // Started meanwhile or not, the sheet looks again by itself.
    const int looks = rig.running->looks;
    ASSERT_TRUE(rig.until([&] { return rig.running->looks > looks; }, std::chrono::seconds(10)));

    auto *quit = sheet.findChild<QPushButton *>(QStringLiteral("sheet.quit"));
    EXPECT_EQ(quit->text(), QStringLiteral("Quit GIMP"));
    quit->click();
    // The fake drops the app from its running set on quit, so the warning goes away with a later
    // look and not with the click itself.
    ASSERT_TRUE(rig.until([&] { return !open->isVisible(); }));
    EXPECT_EQ(rig.running->quitRequests(), Strings { kGimp });
    EXPECT_TRUE(sheet.uninstallButton()->isEnabled());
    // Quitting only clears the way: the button becomes usable, but the uninstall still waits for
    // its own click.
    EXPECT_TRUE(rig.sent("uninstall").empty());
    (void)view;
}

TEST(AppsView, UninstallBarFromTheCheckedAppsThroughTheRunToItsOutcome)
{
    ViewRig rig;
    AppsView &view = rig.show();
    UninstallBar &bar = *view.uninstallBar();
    EXPECT_FALSE(bar.isVisibleTo(&view));

    rig.select(kGimp);
    // Ticked through the store and not the table, which shows that the bar follows the checked set
    // and not the widget. The selection made above does not bring up the bar on its own.
    rig.model.apps().toggle(kGimp);
    rig.settle();
    ASSERT_TRUE(bar.isVisibleTo(&view));
    EXPECT_EQ(bar.stage(), DeletionStage::ticked);
    EXPECT_EQ(bar.summary()->text(), QStringLiteral("1 app checked · 509.1 MB"));
    EXPECT_EQ(bar.uninstallButton()->text(), QStringLiteral("Uninstall 1 App…"));

    // The bar's Uninstall… asks for the checked apps' details and opens the sheet; its run shows progress.
    rig.engine.scriptOnce("app", test::engineLine("app.json"));
    bar.uninstallButton()->click();
    rig.settle();
    ASSERT_NE(view.sheet(), nullptr);
    // Holding the answer keeps the run open. Otherwise settle() could carry it to the outcome, and
    // the deleting stage and the pane's disabled button could not be observed.
    rig.engine.hold("uninstall");
    view.sheet()->uninstallButton()->click();
    rig.settle();
    EXPECT_EQ(bar.stage(), DeletionStage::deleting);
    EXPECT_FALSE(view.detailPane()->uninstallButton()->isEnabled());

    // A partial answer: what was freed, and what was kept and why.
    rig.engine.answer(rig.engine.last("uninstall"), test::engineLine("uninstall.json"));
    rig.settle();
    ASSERT_EQ(bar.stage(), DeletionStage::outcome);
    // The freed size comes from the engine's answer and not from the sheet's estimate: 507.8 MB
    // against 509.1 MB. Only the start is compared, which leaves the rest of the title open.
    EXPECT_TRUE(bar.outcome()->title()->text().startsWith(QStringLiteral("Freed 507.8 MB")))
        << bar.outcome()->title()->text().toStdString();
    EXPECT_EQ(bar.outcome()->note()->text(), QStringLiteral("Kept 1 item: Shared with other apps, so it stays."));
    // An item kept on purpose is a note and not a failure, so the two lists stay apart. The ticks
    // are cleared even though something was kept.
    EXPECT_TRUE(bar.failureLines().isEmpty());
    EXPECT_TRUE(rig.model.apps().checked().empty());

    bar.outcome()->doneButton()->click();
    rig.settle();
    EXPECT_FALSE(bar.isVisibleTo(&view));
}

TEST(AppsView, UninstallButtonCountsWithoutAGroupingSeparator)
{
    // 1,000 copies of the fixture's first app, each at its own path, all checked.
    json::Json apps = test::engineLine("apps.json");
    // 1,000 is the smallest count that a locale's grouping would split. Each copy needs its own
    // path, since checked apps are a set of paths and equal ones would count once; the bundle id
    // can stay the same.
    const json::Json gimp = apps["results"][0];
    apps["results"] = json::Json::array();
    for (int index = 0; index < 1000; ++index) {
        json::Json app = gimp;
        app["path"]["display"] = kGimp + "-" + std::to_string(index);
        apps["results"].push_back(app);
    }
    ViewRig rig;
    AppsView &view = rig.show(apps);
    for (int index = 0; index < 1000; ++index)
        rig.model.apps().toggle(kGimp + "-" + std::to_string(index));
    rig.settle();
    EXPECT_EQ(view.uninstallBar()->uninstallButton()->text(), QStringLiteral("Uninstall 1000 Apps…"));
}

TEST(AppsView, UninstallBarNamesTheAppsTheEngineRefusedWithItsReason)
{
    ViewRig rig;
    AppsView &view = rig.show();
    rig.model.apps().toggle(kGimp);
    rig.engine.scriptOnce("app", test::engineLine("app.json"));
    view.uninstallBar()->uninstallButton()->click();
    rig.settle();
    ASSERT_NE(view.sheet(), nullptr);

    // The reason must reach the user word for word, as it holds the command that does the removal.
    // The bar puts only the app's name in front of it.
    const std::string reason =
        "GIMP is installed for all users. Remove it with: flatpak uninstall --system org.gimp.GIMP";
    auto refused = test::ScriptedEngine::line("uninstall", "failed");
    refused["errors"] = json::Json::array({ { { "code", "needs_admin" }, { "message", reason } } });
    // Queued after the sheet has opened and before its button is pressed, so that the uninstall
    // meets this answer.
    rig.engine.scriptOnce("uninstall", refused);
    view.sheet()->uninstallButton()->click();
    rig.settle();

    UninstallBar &bar = *view.uninstallBar();
    ASSERT_EQ(bar.stage(), DeletionStage::outcome);
    EXPECT_EQ(bar.failureLines(),
              QStringList { QStringLiteral("GIMP wasn’t removed: ") + QString::fromStdString(reason) });
}

// ---- what stands in for the list ----------------------------------------------------------------------

TEST(AppsView, MessagesStandInForTheListUntilThereAreApps)
{
    // This answer and the next have the same "failed" status. The error code decides what the page
    // offers: "apps_not_scanned" leads to a scan of the drive, "internal" to another try.
    auto notScanned = test::ScriptedEngine::line("apps", "failed");
    notScanned["errors"] = json::Json::array(
        { { { "code", "apps_not_scanned" }, { "message", "Apps needs a scan of the whole drive." } } });
    auto failed = test::ScriptedEngine::line("apps", "failed");
    failed["errors"] =
        json::Json::array({ { { "code", "internal" }, { "message", "The app folders couldn’t be read." } } });
    // A good answer with an empty list is not an error, so the page says there are no apps and
    // offers no button.
    auto none = test::ScriptedEngine::line("apps", "ok");
    none["results"] = json::Json::array();
    // An empty action means that the message's button must be hidden.
    struct Case
    {
        const char *what;
        json::Json apps;
        AppsView::Shown shown;
        QString title;
        QString action;
    };
    const Case cases[] = {
        { "outside the scan", notScanned, AppsView::Shown::needsDriveScan,
          QStringLiteral("Apps Needs a Scan of the Whole Drive"), QStringLiteral("Scan Computer") },
        { "failed", failed, AppsView::Shown::failed, QStringLiteral("Couldn’t Load Apps"),
          QStringLiteral("Try Again") },
        { "no apps", none, AppsView::Shown::noApps, QStringLiteral("No Apps"), QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig for each case, so that the state comes from this answer alone and not from a
        // change away from the one before.
        ViewRig rig;
        AppsView &view = rig.show(c.apps);
        EXPECT_EQ(view.state(), AppsView::State::ofOwn(c.shown));
        EXPECT_EQ(view.message()->title()->text(), c.title);
        EXPECT_EQ(view.message()->action()->isVisibleTo(view.message()), !c.action.isEmpty());
        if (!c.action.isEmpty()) {
            EXPECT_EQ(view.message()->action()->text(), c.action);
        }
    }

    // The drive-scan request scans the whole drive, and no leftovers are asked for meanwhile.
    ViewRig rig;
    AppsView &view = rig.show(notScanned);
    view.setPage(AppsView::Page::leftovers);
    rig.settle();
    // Leftovers are judged against the installed apps, and here that list has been refused, so
    // switching the page must not send the request.
    EXPECT_TRUE(rig.sent("leftovers").empty());
    view.message()->action()->click();
    rig.settle();
    EXPECT_EQ(rig.model.scan().scope(), ScanScope::drive());
    EXPECT_FALSE(rig.sent("scan").empty());

    // An engine that does not start says so, with Restart.
    ViewRig stopped(true);
    // The default apps answer is still scripted, but an engine that fails its check takes
    // precedence. The state's kind is compared, since this is not one of the page's own states
    // made with ofOwn().
    AppsView &down = stopped.show();
    EXPECT_EQ(down.state().kind, PageKind::engineStopped);
    auto *engineStopped = qobject_cast<EngineStoppedView *>(down.stateView());
    ASSERT_TRUE(engineStopped) << "the view every page shares";
    EXPECT_TRUE(engineStopped->isVisible());
    EXPECT_EQ(engineStopped->restart()->text(), QStringLiteral("Restart"));
}

// ---- the leftovers of removed apps ------------------------------------------------------------------

TEST(AppsView, AScreenReaderActionOnAPageSegmentShowsThatPage)
{
    ViewRig rig;
    rig.engine.script("leftovers", test::leftoversWithSecondGroup());
    AppsView &view = rig.show();
    auto *installed = view.findChild<QToolButton *>(QStringLiteral("apps.installed"));
    auto *leftovers = view.findChild<QToolButton *>(QStringLiteral("apps.leftoversPage"));
    ASSERT_TRUE(installed && leftovers);

    // The helper goes through the accessibility interface and returns the name of the action it
    // performed. Both directions are tried, and each time the other segment must come up
    // unchecked.
    EXPECT_EQ(test::doFirstAction(leftovers), QStringLiteral("Toggle"));
    rig.settle();
    EXPECT_EQ(view.page(), AppsView::Page::leftovers);
    EXPECT_TRUE(view.leftovers()->isVisible());
    EXPECT_TRUE(view.leftovers()->showsList());
    EXPECT_FALSE(installed->isChecked());

    EXPECT_EQ(test::doFirstAction(installed), QStringLiteral("Toggle"));
    rig.settle();
    EXPECT_EQ(view.page(), AppsView::Page::installed);
    EXPECT_FALSE(view.leftovers()->isVisible());
    EXPECT_FALSE(leftovers->isChecked());
}

TEST(AppsView, LeftoversDeleteExactlyTheGroupsTheConfirmationNamed)
{
    ViewRig rig;
    // A second deletable group, ticked while the confirmation is open.
    rig.engine.script("leftovers", test::leftoversWithSecondGroup());
    AppsView &view = rig.show();
    view.setPage(AppsView::Page::leftovers);
    rig.settle();
    LeftoversView &leftovers = *view.leftovers();
    ASSERT_TRUE(leftovers.showsList());
    EXPECT_FALSE(view.uninstallBar()->isVisibleTo(&view));

    // Leftovers are ticked by bundle id and not by path, because one group can cover several
    // folders; this one has two.
    rig.model.apps().toggleLeftover("com.spotify.Client");
    rig.settle();
    LeftoversBar &bar = *leftovers.bar();
    ASSERT_TRUE(bar.isVisibleTo(&view));
    ASSERT_TRUE(bar.deleteButton()->isEnabled());
    bar.deleteButton()->click();
    // The alert is open while click() has already returned, so the test can go on changing the
    // model behind it, as the next tick does.
    QMessageBox *alert = test::openAlert();
    ASSERT_NE(alert, nullptr);
    // Platforms differ in how they split a message box's text, so the name may stand in either
    // part.
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("com.spotify.Client")) ||
                alert->text().contains(QStringLiteral("com.spotify.Client")));

    // This tick comes after the confirmation was worded. The deletion must use the groups captured
    // when the alert opened; reading the ticks again on Delete would remove a group the user was
    // not shown.
    rig.model.apps().toggleLeftover("org.example.Gone");
    test::alertButton(alert, QStringLiteral("Delete"))->click();
    rig.settle();
    // The paths travel in a file whose name follows the command in the arguments, so its contents
    // are the exact list to delete: the two folders of the named group and nothing of the other.
    const auto apply = rig.engine.last("apply");
    EXPECT_EQ(test::readFile(apply.args[1]),
              SelectionFile::contents({ "/home/ann/.var/app/com.spotify.Client", "/home/ann/.config/spotify" }));
    EXPECT_EQ(bar.stage(), DeletionStage::deleting);
    // No answer to "apply" was scripted, so the run has stayed in the deleting stage until this
    // one is given by hand.
    rig.engine.answer(apply, test::engineLine("apply.json"));
    rig.settle();
    EXPECT_EQ(bar.stage(), DeletionStage::outcome);
}

TEST(AppsView, LeftoversConfirmationCountsTheGroupsItDoesNotName)
{
    const struct
    {
        // Five groups are named and the rest counted: 6 - 5 = 1 gives the singular "other", and
        // 1207 - 5 = 1202 gives the plural with a grouping separator. The line breaks in the
        // expected text make sure that app5 is the last name and that the count ends its line.
        std::size_t groups;
        const char *line;
    } cases[] = { { 6, "\napp5\nand 1 other\n" }, { 1207, "\napp5\nand 1,202 others\n" } };
    for (const auto &c : cases) {
        std::vector<DeletedAppLeftovers::Group> groups(c.groups);
        // Named from 1, so app5 is the fifth group. The other fields keep their defaults, as only
        // the names and the count are checked.
        for (std::size_t i = 0; i < groups.size(); ++i)
            groups[i].bundleId = "app" + std::to_string(i + 1);
        const QString message = LeftoversBar::confirmationMessage(groups);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.line))) << message.toStdString();
    }
}
