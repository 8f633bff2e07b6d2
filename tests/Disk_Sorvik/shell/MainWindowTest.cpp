// The main window: its title follows the scan, its smallest size, the page shown for each selection
// (made afresh every time and named by its title, none for a page the app does not have), and the presenters of
// its sheets.

#include "tests/Disk_Sorvik/shell/WindowRig.h"
#include "tests/support/UnnamedControls.h"

#include "Disk_Sorvik/sheets/FeedbackSheet.h"
#include "Disk_Sorvik/shell/PageHost.h"
#include "Disk_Sorvik/shell/Sidebar.h"
#include "Disk_Sorvik/shell/SidebarModel.h"
#include "shared/text/FormatContext.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

FormatContext englishAt(SystemTime now)
{
    return { "en_US", "UTC", now };
}

} // namespace

TEST(MainWindow, SubtitleTellsWhetherAScanRunsOrWhenTheShownScanStarted)
{
    test::WindowRig rig;
    const ScanStore &scan = rig.model.scan();
    EXPECT_EQ(MainWindow::subtitle(scan), QString());
    EXPECT_EQ(rig.window->windowTitle(), QStringLiteral("Disk Sorvik"));

    rig.loadReport();
    const SystemTime started = scan.report()->startedAt();
    EXPECT_EQ(MainWindow::subtitle(scan, englishAt(started + 5min)), QStringLiteral("Scanned 5 min. ago"));
    // The start counts, not the end; a start in the future reads as now.
    EXPECT_EQ(MainWindow::subtitle(scan, englishAt(started + 2s)), QStringLiteral("Scanned 2 sec. ago"));
    EXPECT_EQ(MainWindow::subtitle(scan, englishAt(started - 30s)), QStringLiteral("Scanned just now"));
    EXPECT_TRUE(rig.window->windowTitle().startsWith(QStringLiteral("Disk Sorvik — Scanned ")));

    // While scanning it says so, even with an earlier report on show.
    rig.model.scan().scan();
    rig.run();
    EXPECT_EQ(rig.window->windowTitle(), QStringLiteral("Disk Sorvik — Scanning…"));

    // A new scope without a saved scan has nothing to tell.
    rig.engine.answer(rig.engine.last("scan"), test::engineLine("scan-report.json"));
    rig.run();
    rig.engine.script("report", test::ScriptedEngine::line("report", "not_found"));
    rig.model.scan().select(ScanScope::home(), false);
    rig.run();
    EXPECT_EQ(rig.window->windowTitle(), QStringLiteral("Disk Sorvik"));
}

// The scan's age in the title changes when its text does, by seconds in the first minute and then by
// minutes, without another scan event.
TEST(MainWindow, TheScanAgeInTheTitleKeepsUpWithTheClock)
{
    test::WindowRig rig;
    // The fixture's saved scan started then; the clock stands 58 seconds later.
    const SystemTime started { std::chrono::milliseconds(1'781'600'412'000) };
    rig.clock.set(started + 58s);
    rig.loadReport();
    ASSERT_EQ(rig.model.scan().report()->startedAt(), started);
    const auto later = [&](std::chrono::milliseconds by) {
        rig.clock.advance(by);
        rig.executor.advance(by);
        return rig.window->windowTitle().toStdString();
    };
    EXPECT_EQ(rig.window->windowTitle().toStdString(), "Disk Sorvik — Scanned 58 sec. ago");
    EXPECT_EQ(later(1s), "Disk Sorvik — Scanned 59 sec. ago");
    EXPECT_EQ(later(1s), "Disk Sorvik — Scanned 1 min. ago");
    EXPECT_EQ(later(59s), "Disk Sorvik — Scanned 1 min. ago");
    EXPECT_EQ(later(1s), "Disk Sorvik — Scanned 2 min. ago");
    EXPECT_EQ(later(3h), "Disk Sorvik — Scanned 3 hr. ago");
    EXPECT_EQ(MainWindow::untilAgeChanges(started, started + 3h + 10min), 50min);
}

TEST(MainWindow, CannotBeMadeSmallerThan820By420)
{
    test::WindowRig rig;
    rig.window->show();
    rig.window->resize(600, 300);
    EXPECT_EQ(rig.window->minimumSize(), QSize(820, 420));
    EXPECT_GE(rig.window->width(), 820);
    EXPECT_GE(rig.window->height(), 420);
}

TEST(MainWindow, EachSelectionShowsAFreshPageAndNoSelectionShowsTheOverview)
{
    test::WindowRig rig;
    PageHost *host = rig.window->pageHost();
    NavigationModel &navigation = rig.model.navigation();
    ASSERT_TRUE(host->page());
    EXPECT_EQ(host->page()->objectName(), QStringLiteral("Overview"));

    QPointer<QWidget> overview = host->page();
    navigation.setSelection(SidebarItem::cliAgents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overview.isNull()) << "the page left is dropped";
    EXPECT_EQ(host->page()->objectName(), QStringLiteral("CLI and Agents"));
    EXPECT_EQ(host->page()->accessibleName(), QStringLiteral("CLI and Agents")) << "screen readers tell the page shown";

    navigation.setSelection(SidebarItem::settings);
    navigation.setSelection(SidebarItem::cliAgents);
    EXPECT_EQ(rig.made[SidebarItem::cliAgents], 2) << "coming back makes the page anew";

    navigation.setSelection(std::nullopt);
    EXPECT_EQ(host->page()->objectName(), QStringLiteral("Overview"));
    EXPECT_EQ(host->shownItem(), SidebarItem::overview);

    // A page the app does not have yet leaves the bare canvas.
    navigation.setSelection(SidebarItem::duplicates);
    EXPECT_EQ(host->page(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).size(), 0);
}

TEST(MainWindow, AccessSheetFollowsTheStoresFlag)
{
    test::ensureQtApplication<QApplication>();
    test::AppRig app;
    platform::DesktopAppearance desktop;
    AppLook look(desktop);
    LocalNotificationCenter notices;
    AppAppearance appearance(app.settings, nullptr, notices, look);
    PageContext pages { app.model, appearance };
    int made = 0;
    QPointer<QDialog> sheet;
    MainWindow::Sheets sheets { [&](QWidget *window) {
        ++made;
        sheet = new QDialog(window);
        return sheet.data();
    } };
    MainWindow window(pages, "Computer", PageRegistry::lookup(), sheets);
    window.show();
    AccessStore &access = app.model.access();

    access.setSheetPresented(true);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &window);

    // Closed by the user: the flag goes back down.
    sheet->reject();
    EXPECT_FALSE(access.isSheetPresented());

    // Lowered by the app: the sheet closes.
    access.setSheetPresented(true);
    ASSERT_TRUE(sheet);
    access.setSheetPresented(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    EXPECT_EQ(made, 2);
}

TEST(MainWindow, AccessFlagWithNoSheetToShowGoesDownAtOnce)
{
    test::WindowRig rig;
    rig.window->show();
    rig.model.access().setSheetPresented(true);
    EXPECT_FALSE(rig.model.access().isSheetPresented()) << "nothing may wait for a sheet that cannot appear";
}

TEST(MainWindow, OptimizeCountsTheChecksWorthFixing)
{
    test::WindowRig rig;
    const auto badge = [&] {
        return rig.window->sidebar()->model().indexOf(SidebarItem::optimize).data(SidebarModel::BadgeRole).toInt();
    };
    EXPECT_EQ(badge(), 0);
    rig.model.engine().start();
    rig.model.maintenance().check();
    rig.run();
    rig.engine.answer(rig.engine.last("optimize"), test::engineLine("optimize-check.json"));
    rig.run();
    EXPECT_EQ(badge(), 2);
}

TEST(MainWindow, FeedbackSheetFollowsTheFeedbackCentreAndStartsAfreshEachTime)
{
    QPointer<FeedbackSheet> sheet;
    test::WindowRig rig({}, { .feedback = [&](QWidget *window) {
                            sheet =
                                new FeedbackSheet(QStringLiteral("Disk Sorvik 0.1.0"), DesktopActions::none(), window);
                            return sheet.data();
                        } });
    rig.window->show();
    FeedbackCenter &feedback = rig.model.feedback();

    feedback.setPresented(true);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    sheet->editor()->setPlainText(QStringLiteral("Half a thought"));
    sheet->cancelButton()->click();
    EXPECT_FALSE(feedback.isPresented());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    feedback.setPresented(true);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->editor()->toPlainText().isEmpty()) << "what was typed went with the closed sheet";
}

// Every page of the app, over a loaded scan: whatever takes the keyboard or a screen reader's action
// carries a name.
TEST(MainWindow, EveryPageNamesEveryControlItOffers)
{
    test::WindowRig rig;
    rig.loadReport();
    MainWindow window(rig.pages, "Computer");
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const SidebarItem item : sidebar::allCases) {
        if (!PageRegistry::has(item))
            continue;
        SCOPED_TRACE(std::string(sidebar::title(item)));
        rig.model.navigation().setSelection(item);
        rig.run();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.pageHost()->page() && window.pageHost()->page()->isVisible(); },
                                    10000));
        rig.run();
        EXPECT_EQ(test::unnamedControls(&window), QStringList());
    }
}
