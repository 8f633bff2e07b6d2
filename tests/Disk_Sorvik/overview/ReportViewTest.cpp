// The report view: its header for a drive (live capacity) and for a folder, the failure line, which main
// area it shows (cards, the Safe to Clean card alone, the folder browser), the browser's path, the
// monitor's one-time note, and names on whatever the cards offer a screen reader.

#include "tests/Disk_Sorvik/overview/OverviewRig.h"
#include "tests/support/UnnamedControls.h"

#include "Disk_Sorvik/overview/CategoryListRow.h"
#include "Disk_Sorvik/overview/DriveSummary.h"
#include "Disk_Sorvik/overview/FolderSummary.h"
#include "Disk_Sorvik/overview/MonitorNotice.h"
#include "Disk_Sorvik/overview/OverviewCards.h"
#include "Disk_Sorvik/overview/ReportCrumbs.h"
#include "Disk_Sorvik/overview/ReportParts.h"
#include "Disk_Sorvik/overview/ReportView.h"
#include "SorvikKit/monitor/MonitorStore.h"
#include "SorvikKit/overview/OverviewStore.h"
#include "shared/text/Format.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

using Area = ReportView::MainArea;

// Everything a test scripts or changes in the rig has to be in place before show(): the view is
// built from the saved report, and the refresh inside show() brings the overview store up to date
// with that same report.
struct Report : test::OverviewRig
{
    // The report view over the saved scan, refreshed as the page does it.
    std::unique_ptr<ReportView> show(ReportParts parts = {})
    {
        // The saved report is dereferenced here, so a test must have loaded one first. The view
        // exists before the refresh and so sees the store change under it, as a page already on
        // screen would.
        auto view =
            std::make_unique<ReportView>(stores, *model.scan().report(), std::nullopt, std::nullopt, std::move(parts));
        model.overview().refresh(model.scan().report(), model.scan().scope());
        run();
        return view;
    }
};

TEST(ReportView, DriveHeaderFollowsTheLiveCapacity)
{
    // The expected texts come in two rounds: first the figures saved with the scan, where 229.31
    // GB used and 281.46 GB free add up to the 510.77 GB total, then the live reading, where 500
    // GB less 120 GB free leaves 380 GB used.
    Report r;
    r.loadDriveReport();
    auto view = r.show();
    EXPECT_TRUE(view->driveSummary()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->folderSummary()->isVisibleTo(view.get()));
    EXPECT_EQ(view->driveSummary()->name()->text(), QStringLiteral("debian-root"));
    EXPECT_EQ(view->driveSummary()->used()->text(), QStringLiteral("229.31 GB of 510.77 GB used"));
    EXPECT_EQ(view->driveSummary()->free()->text(), QStringLiteral("281.46 GB free"));
    EXPECT_EQ(view->footer()->text(), QString::fromStdString(Format::files(1'843'297)));
    EXPECT_EQ(view->mainArea(), Area::cards);

    // The startup disk read now: 500 GB with 120 GB free.
    r.model.capacity().refresh();
    r.run();
    EXPECT_EQ(view->driveSummary()->used()->text(), QStringLiteral("380 GB of 500 GB used"));
    EXPECT_EQ(view->driveSummary()->free()->text(), QStringLiteral("120 GB free"));
    // Hidden space is measured against the breakdown's total, and the slices follow.
    EXPECT_EQ(view->shown().segments().back().id, "hidden");
    // Only the hidden slice absorbs the new figure: 380,000,000,000 bytes now in use less the
    // breakdown's 214,748,364,800 leaves 165,251,635,200. The check relies on the hidden slice
    // being the last one.
    EXPECT_EQ(view->shown().segments().back().bytes, 380'000'000'000u - 214'748'364'800u);
}

// On a compressing btrfs the categories' sizes are before compression and snapshots hold space no deletion
// frees: the header and the hidden space's help say so, and say nothing of either on other disks.
TEST(ReportView, ACompressedDiskWithSnapshotsSaysSo)
{
    // Finds the help by the segment's id, not by its label. Without a hidden row it returns an
    // empty string, which fails the startsWith check below, so a missing row cannot pass
    // unnoticed.
    const auto hiddenHelp = [](ReportView &view) {
        for (CategoryListRow *row : view.findChildren<CategoryListRow *>()) {
            if (row->segment().id == "hidden")
                return row->toolTip();
        }
        return QString();
    };
    // Both rounds run the same checks and compare each result with the flag, so the wording has to
    // appear when the flags are set and be absent when they are not.
    for (const bool btrfs : { true, false }) {
        SCOPED_TRACE(btrfs ? "compressed, with snapshots" : "neither");
        Report r;
        json::Json report = test::OverviewRig::driveReport();
        if (btrfs) {
            report["coverage_details"]["compressed"] = true;
            report["coverage_details"]["snapshots"] = true;
        }
        r.loadDriveReport(report);
        auto view = r.show();
        EXPECT_EQ(view->compressedNote()->isVisibleTo(view.get()), btrfs);
        // The note keeps its text in both rounds; only its visibility tells the two disks apart.
        EXPECT_EQ(view->compressedNote()->text(),
                  QStringLiteral("Files on this disk are compressed; sizes are before compression."));
        const QString help = hiddenHelp(*view);
        EXPECT_TRUE(help.startsWith(QStringLiteral("Used space no readable file accounts for"))) << help.toStdString();
        EXPECT_EQ(help.endsWith(QStringLiteral("On this disk, snapshots also hold space that deleting files does not "
                                               "free.")),
                  btrfs)
            << help.toStdString();
    }
}

TEST(ReportView, MainAreaByReportBreakdownAndBrowser)
{
    {
        SCOPED_TRACE("a breakdown that failed leaves the Safe to Clean card alone, with the failure above it");
        Report r;
        r.loadDriveReport();
        // Scripted after the drive report is loaded and before show(), whose refresh is what runs
        // into the failure. Scripted any later, the view would already have its cards.
        r.engine.script("breakdown", test::ScriptedEngine::line("breakdown", "failed", "The index is busy."));
        auto view = r.show();
        EXPECT_EQ(view->mainArea(), Area::cleanAlone);
        EXPECT_TRUE(view->failure()->isVisibleTo(view.get()));
        EXPECT_EQ(view->failure()->text(), QStringLiteral("The index is busy."));
    }
    {
        SCOPED_TRACE("a folder report: its title and size; no cards");
        Report r;
        // A folder report is set up by hand here: the answers are scripted before the engine
        // starts and the saved scan is loaded, and run() lets them arrive before show()
        // dereferences the report.
        r.engine.script("report", test::engineLine("report.json"));
        r.engine.script("findings", test::engineLine("findings.json"));
        r.engine.script("ls", test::engineLine("ls.json"));
        r.model.engine().start();
        r.model.scan().loadSaved();
        r.run();
        auto view = r.show();
        EXPECT_TRUE(view->folderSummary()->isVisibleTo(view.get()));
        EXPECT_EQ(view->folderSummary()->title()->text(), QStringLiteral("Projects"));
        EXPECT_EQ(view->folderSummary()->size()->text(), QStringLiteral("7.52 GB"));
        // show() was called without parts, so there is no factory to build a browser from and the
        // view falls back to the Safe to Clean card.
        EXPECT_EQ(view->mainArea(), Area::cleanAlone) << "no folder browser in this build of the view";
    }
}

// The header names the scanned folder or the volume on one line, with what would hide or move text
// written out, as the path bar below it does.
TEST(ReportView, HeaderShowsOddNamesEscapedOnOneLine)
{
    Report r;
    auto report = test::engineLine("report.json");
    report["scope"]["root"]["display"] = "/home/ana/two\nlines\u202Etxt.exe";
    r.engine.script("report", report);
    r.engine.script("findings", test::engineLine("findings.json"));
    r.model.engine().start();
    r.model.scan().loadSaved();
    r.run();
    auto folder = r.show();
    EXPECT_EQ(folder->folderSummary()->title()->text(), QStringLiteral("two\\x0alines\\u202etxt.exe"));
    // The spoken name uses the same escaped title, followed by the size, so a screen reader gets
    // no raw control characters either.
    EXPECT_EQ(folder->folderSummary()->accessibleName(), QStringLiteral("two\\x0alines\\u202etxt.exe, 7.52 GB"));

    Report d;
    d.loadDriveReport();
    // loadDriveReport() has already started the engine and loaded the plain report; the altered
    // one is scripted over it and loaded again, so only the volume name differs.
    d.engine.script("report", test::with(d.driveReport(), "/coverage_details/capacity/volume_name", "root\nfs"));
    d.model.scan().loadSaved();
    d.run();
    auto drive = d.show();
    EXPECT_EQ(drive->driveSummary()->name()->text(), QStringLiteral("root\\x0afs"));
}

TEST(ReportView, FolderBrowserOpensFromTheCategoriesAndGoesBackToTheCards)
{
    Report r;
    r.engine.script("ls", test::engineLine("ls.json"));
    r.loadDriveReport();
    // Stays null until the view calls the factory, so the check further down also proves that the
    // browser was built through it.
    FolderBrowserInputs *inputs = nullptr;
    ReportParts parts;
    // The factory keeps the address of the inputs, and the test uses them after it has returned.
    // The view must therefore pass an object that it keeps alive, not a temporary.
    parts.folderBrowser = [&inputs](FolderBrowserInputs &given) -> QWidget * {
        inputs = &given;
        return new QLabel(QStringLiteral("browser"));
    };
    auto view = r.show(parts);
    ASSERT_EQ(view->mainArea(), Area::cards);

    r.model.overview().browse();
    r.run();
    ASSERT_EQ(view->mainArea(), Area::browser);
    ASSERT_TRUE(inputs);
    EXPECT_TRUE(inputs->driveScan);
    // The trail starts at the scan's root, so there is a single crumb, named after the volume
    // because "/" has no name of its own.
    EXPECT_EQ(inputs->crumbs(), (std::vector<Crumb> { { "debian-root", 1, "/" } }));
    // Going back empties the trail as well as switching the main area; a trail left behind would
    // still describe an open folder.
    inputs->backToCategories();
    r.run();
    EXPECT_EQ(view->mainArea(), Area::cards);
    EXPECT_TRUE(r.model.overview().trail().empty());
}

TEST(ReportView, CrumbsOfTheTrail)
{
    ScanReport drive;
    drive.scope = { "drive", { "/", false } };
    drive.coverageDetails = ScanReport::CoverageDetails { std::nullopt, ScanReport::Capacity { "debian-root" } };
    ScanReport unnamed;
    unnamed.scope = drive.scope;
    // A capacity without a volume name, for the case where the crumb has to use the fallback name
    // passed to build().
    unnamed.coverageDetails = ScanReport::CoverageDetails { std::nullopt, ScanReport::Capacity {} };
    ScanReport folder;
    folder.scope = { "path", { "/home/ana", false } };

    // Each crumb takes the last component of its path and its position counted from 1:
    // "/srv/backups" is third in the trail and becomes { "backups", 3, "/srv/backups" }.
    const std::vector<std::string> deep { "/", "/srv", "/srv/backups" };
    EXPECT_EQ(
        ReportCrumbs::build(drive, deep, "/home/ana", "Computer"),
        (std::vector<Crumb> { { "debian-root", 1, "/" }, { "srv", 2, "/srv" }, { "backups", 3, "/srv/backups" } }));
    EXPECT_EQ(ReportCrumbs::build(unnamed, { "/" }, "/home/ana", "Computer"),
              (std::vector<Crumb> { { "Computer", 1, "/" } }));
    // An empty trail gives no crumbs at all, not even one for the root.
    EXPECT_TRUE(ReportCrumbs::build(drive, {}, "/home/ana", "Computer").empty());
    // The scanned folder equals the home folder passed in, so it reads "Home" instead of "ana";
    // the folder below it keeps its own name.
    EXPECT_EQ(ReportCrumbs::build(folder, { "/home/ana", "/home/ana/Music" }, "/home/ana", "Computer"),
              (std::vector<Crumb> { { "Home", 1, "/home/ana" }, { "Music", 2, "/home/ana/Music" } }))
        << "a folder scan's first crumb is its scope's title";
}

TEST(ReportView, MonitorNoteShowsOnceAndEitherButtonDismissesIt)
{
    // Each round needs its own rig, because dismissing the note stores a setting that would keep
    // it hidden in the next round.
    for (const bool toSettings : { false, true }) {
        SCOPED_TRACE(toSettings ? "Settings…" : "OK");
        Report r;
        MonitorStore &monitor = r.model.monitor();
        monitor.syncRegistration(std::string("monitor|1"));
        r.run();
        ASSERT_TRUE(monitor.showsNotice());
        r.loadDriveReport();
        // Starting from the overview lets the last check tell the buttons apart: OK must leave the
        // selection here, Settings… must move it.
        r.model.navigation().setSelection(SidebarItem::overview);
        auto view = r.show();
        MonitorNotice *notice = view->monitorNotice();
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->isVisibleTo(view.get()));
        QStringList texts;
        // Collecting every label that has text, and comparing the whole list, also catches a
        // second sentence appearing in the note.
        for (const QLabel *label : notice->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts << label->text();
        EXPECT_EQ(texts,
                  QStringList { QStringLiteral("Disk Sorvik runs a small monitor in the background for the tray "
                                               "icon, the widget's disk activity, and low-space alerts.") });

        (toSettings ? notice->settings() : notice->ok())->click();
        // Nothing runs between the click and this check, so the note has to hide within the click
        // itself.
        EXPECT_FALSE(notice->isVisibleTo(view.get()));
        EXPECT_TRUE(r.settings.boolean(MonitorStore::kNoticeShownKey));
        EXPECT_EQ(r.model.navigation().selection(), toSettings ? SidebarItem::settings : SidebarItem::overview);
    }
    // Once dismissed, a later registration does not bring it back.
    Report r;
    // Set before the registration is synced, as it would be when the app starts again after a
    // dismissal.
    r.settings.set(MonitorStore::kNoticeShownKey, true);
    r.model.monitor().syncRegistration(std::string("monitor|1"));
    r.loadDriveReport();
    auto view = r.show();
    EXPECT_FALSE(view->monitorNotice()->isVisibleTo(view.get()));
}

} // namespace

// A drive's cards, as the app builds them: whatever takes the keyboard or a screen reader's action, the card
// grid's scroll area and its bar included, carries a name.
TEST(ReportView, TheCardsNameEveryControlTheyOffer)
{
    Report r;
    r.loadDriveReport();
    // Uses the app's own parts in place of the empty default, so the controls checked are the ones
    // a user gets.
    auto view = r.show(ReportParts::app());
    ASSERT_EQ(view->mainArea(), Area::cards);
    view->resize(900, 500);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // The cards may be created after the window appears. Checking before they exist would pass
    // with nothing to look at.
    ASSERT_TRUE(r.settle([&] { return view->findChild<OverviewCards *>() != nullptr; }));
    r.run();
    // Comparing with an empty list, not a count, makes a failure print the controls that lack a
    // name.
    EXPECT_EQ(test::unnamedControls(view.get()), QStringList());
}
