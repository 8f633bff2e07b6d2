// The Overview page: which view fills it in each state of the engine and the scan, what the message
// views say and do, the warning and the notice above a report, and the refresh that follows the report.

#include "tests/Disk_Sorvik/overview/OverviewRig.h"

#include "Disk_Sorvik/frame/ScanProgressLine.h"
#include "Disk_Sorvik/overview/NoScanView.h"
#include "Disk_Sorvik/overview/OverviewView.h"
#include "Disk_Sorvik/overview/ReportView.h"
#include "Disk_Sorvik/overview/WarningBanner.h"
#include "SorvikUI/states/EngineStoppedView.h"
#include "SorvikUI/states/FailedView.h"
#include "SorvikUI/states/MessageView.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace sorvik;

namespace {

using Kind = PageKind;

// Drives the Overview page through the app model and the scripted engine and checks which view it
// shows. A test arranges an engine and scan state, runs the queue and reads view.content()
// together with view.shownView(), because the page swaps whole views as the state changes. A
// pointer from shownView() is therefore fetched again after a change of view. The page also sends
// requests of its own when a report arrives or it is shown again, and refreshes() tells those from
// a card's.
struct Page : test::OverviewRig
{
    Page() { view.show(); }

    // Precondition for both message helpers: the shown view holds a MessageView, as findChild()
    // gives null otherwise.
    QString messageTitle() const { return view.shownView()->findChild<MessageView *>()->title()->text(); }
    QString messageText() const { return view.shownView()->findChild<MessageView *>()->message()->text(); }
    // Null while another view than the report is shown.
    ReportView *report() const { return qobject_cast<ReportView *>(view.shownView()); }
    // On show (a view made a moment ago is shown on the next pass of the event loop).
    static bool shows(const QWidget *widget)
    {
        QCoreApplication::sendPostedEvents();
        return widget->isVisible();
    }

    void scanAndEnd(const std::string &status, std::optional<std::string> message = {})
    {
        // The first run lets the request reach the engine, so last("scan") finds it; the second
        // carries the answer back to the page.
        model.scan().scan();
        run();
        engine.finish(engine.last("scan"), status, std::move(message));
        run();
    }

    void scanAndStop()
    {
        model.scan().scan();
        run();
        // After the stop the scan's request still has to be closed, which the engine does by
        // answering cancelled.
        model.scan().stop();
        run();
        engine.finish(engine.last("scan"), "cancelled");
        run();
    }

    // The overview's own refreshes: the Safe to Clean card asks for the whole safe list on its own.
    std::size_t refreshes() const
    {
        // Matches findings requests with the pair --limit 1. The check of std::next() keeps a
        // --limit at the very end of the arguments from being read past.
        return std::size_t(std::ranges::count_if(engine.requests(), [](const auto &request) {
            const auto limit = std::ranges::find(request.args, "--limit");
            return request.command() == "findings" && limit != request.args.end() &&
                std::next(limit) != request.args.end() && *std::next(limit) == "1";
        }));
    }

    // Stands before view because view's stores hold a reference to it.
    int settingsOpened = 0;
    OverviewView view { withSettings(stores, settingsOpened) };

private:
    // Takes the stores by value, so the replaced action goes to the view and the rig's own stores
    // keep theirs.
    static OverviewStores withSettings(OverviewStores stores, int &opened)
    {
        stores.openAccessSettings = [&opened] {
            ++opened;
            return true;
        };
        return stores;
    }
};

TEST(OverviewPage, ShowsTheOneViewTheEngineAndTheScanCallFor)
{
    // arrange brings a fresh page into the state; check is optional and adds what the kind and the
    // object name do not tell.
    struct Case
    {
        const char *name;
        std::function<void(Page &)> arrange;
        Kind kind;
        const char *object;
        std::function<void(Page &)> check;
    };
    const Case cases[] = {
        { "before the saved scan was asked for", [](Page &) {}, Kind::loading, "overview.loading", {} },
        { "the engine does not start",
          [](Page &p) {
              // Set before start(), so the very first start is refused.
              p.engineRefuses = true;
              p.model.engine().start();
              p.run();
          },
          Kind::engineStopped, "overview.engineStopped",
          [](Page &p) {
              EXPECT_EQ(p.messageTitle(), QStringLiteral("Disk Sorvik stopped working in the background."));
              EXPECT_EQ(p.messageText().toStdString(), p.model.engine().state().message);
          } },
        { "no scan of the home folder yet",
          [](Page &p) {
              p.loadNoReport();
              // Home is selected after the empty report, and the message has to name that scope.
              p.model.scan().select(ScanScope::home(), false);
              p.run();
          },
          Kind::noScan, "overview.noScan",
          [](Page &p) {
              EXPECT_EQ(p.messageTitle(), QStringLiteral("No Scan Yet"));
              EXPECT_EQ(p.messageText(), QStringLiteral("Scan Home to see what's using space."));
          } },
        { "the first scan runs",
          [](Page &p) {
              p.loadNoReport();
              p.model.scan().scan();
              p.run();
          },
          Kind::scanning,
          "overview.scanning",
          {} },
        { "the user stopped the first scan",
          [](Page &p) {
              p.loadNoReport();
              p.scanAndStop();
          },
          Kind::noScan, "overview.noScan",
          [](Page &p) {
              EXPECT_EQ(p.messageText(), QStringLiteral("Scan stopped."));
          } },
        { "the first scan failed",
          [](Page &p) {
              p.loadNoReport();
              p.scanAndEnd("failed", "The disk went away.");
          },
          Kind::scanFailed, "overview.failed",
          [](Page &p) {
              EXPECT_EQ(p.messageTitle(), QStringLiteral("The Scan Failed"));
              EXPECT_EQ(p.messageText(), QStringLiteral("The disk went away."));
          } },
        { "a rescan runs over the saved report",
          [](Page &p) {
              p.loadDriveReport();
              p.model.scan().scan();
              p.run();
          },
          Kind::own, "overview.report",
          [](Page &p) {
              EXPECT_TRUE(p.shows(p.report()->progressLine()));
              EXPECT_FALSE(p.shows(p.report()->notice()));
          } },
        { "a rescan failed over the saved report",
          [](Page &p) {
              // A failed rescan takes over the page although a saved report exists, while a
              // stopped one, further down, leaves the report up with a notice.
              p.loadDriveReport();
              p.scanAndEnd("failed", "The disk went away.");
          },
          Kind::scanFailed, "overview.failed",
          [](Page &p) {
              EXPECT_EQ(p.messageText(), QStringLiteral("The disk went away."));
          } },
        { "the user stopped a rescan",
          [](Page &p) {
              p.loadDriveReport();
              p.scanAndStop();
          },
          Kind::own, "overview.report",
          [](Page &p) {
              EXPECT_FALSE(p.shows(p.report()->progressLine()));
              ASSERT_TRUE(p.shows(p.report()->notice()));
              // The older report's start, not the moment of stopping.
              const auto expected = OverviewContent::stoppedNotice(ScanJob::stopped({}), p.model.scan().report());
              // The expected text comes from the rule itself, so the check after this one pins the
              // fixed words.
              EXPECT_EQ(p.report()->notice()->text().toStdString(), *expected);
              EXPECT_TRUE(
                  p.report()->notice()->text().startsWith(QStringLiteral("Scan stopped. Showing the scan from ")));
          } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case, as engine answers and scan state would otherwise carry over.
        Page page;
        c.arrange(page);
        EXPECT_EQ(page.view.content().kind, c.kind);
        // ASSERT leaves the whole test, so the cases after a missing view do not run.
        ASSERT_TRUE(page.view.shownView());
        EXPECT_EQ(page.view.shownView()->objectName().toStdString(), c.object);
        if (c.check)
            c.check(page);
    }
}

TEST(OverviewPage, TheReportComesBackWhenTheEngineRunsAgain)
{
    Page page;
    page.loadDriveReport();
    ASSERT_EQ(page.view.content().kind, Kind::own);

    // The engine dies and cannot be started again by itself.
    page.engine.failNextStart(EngineError::launchFailed("no engine"));
    // The failed start is set up before the crash because the store tries to start the engine
    // again by itself. It holds for one start, so the restart by the button works.
    page.engine.crash(3);
    page.run();
    ASSERT_EQ(page.model.engine().state().kind, EngineStore::State::Kind::Stopped);
    ASSERT_EQ(page.view.content().kind, Kind::engineStopped);

    auto *stopped = qobject_cast<EngineStoppedView *>(page.view.shownView());
    ASSERT_TRUE(stopped);
    stopped->restart()->click();
    page.run();
    EXPECT_EQ(page.model.engine().state().kind, EngineStore::State::Kind::Ready);
    // The report returns although the test does not load it again.
    EXPECT_EQ(page.view.content().kind, Kind::own);
}

TEST(OverviewPage, MessageButtonsStartAScan)
{
    Page page;
    page.loadNoReport();
    // Each cast also proves which view is up; the pointer is dropped once the state moves on, as
    // another view takes its place.
    auto *noScan = qobject_cast<NoScanView *>(page.view.shownView());
    ASSERT_TRUE(noScan);
    noScan->scanButton()->click();
    page.run();
    EXPECT_EQ(page.engine.count("scan"), 1u);
    EXPECT_EQ(page.view.content().kind, Kind::scanning);

    page.engine.finish(page.engine.last("scan"), "failed", "Nope.");
    page.run();
    auto *failed = qobject_cast<FailedView *>(page.view.shownView());
    ASSERT_TRUE(failed);
    failed->tryAgain()->click();
    page.run();
    EXPECT_EQ(page.engine.count("scan"), 2u);
    EXPECT_EQ(page.view.content().kind, Kind::scanning);
}

TEST(OverviewPage, AccessWarningsAboveTheMessageAndTheReport)
{
    Page page;
    // Overrides the answer the rig scripted, so it must come before check().
    page.engine.script("access", test::accessAnswer("not_granted"));
    page.loadNoReport();
    page.model.access().check();
    page.run();
    auto *noScan = qobject_cast<NoScanView *>(page.view.shownView());
    ASSERT_TRUE(noScan);
    EXPECT_TRUE(page.shows(noScan->banner()));
    EXPECT_EQ(noScan->banner()->text()->text(),
              QStringLiteral("Full Disk Access is off, so some folders are skipped."));
    // Its button opens the desktop's settings, and access is checked again on the way back.
    ASSERT_TRUE(page.shows(noScan->banner()->settingsButton()));
    // The settings action is the fixture's counter, so no desktop settings open.
    noScan->banner()->settingsButton()->click();
    EXPECT_EQ(page.settingsOpened, 1);
    EXPECT_TRUE(page.model.access().isWaitingForGrant());

    page.engine.script("access", test::accessAnswer("granted"));
    page.model.access().check();
    page.run();
    // The message view stays and its banner hides in place.
    EXPECT_FALSE(page.shows(noScan->banner()));

    // With access granted the report's own unreadable folders are the warning.
    page.loadDriveReport();
    ReportView *report = page.report();
    ASSERT_TRUE(report);
    EXPECT_TRUE(page.shows(report->warningBanner()));
    EXPECT_EQ(report->warningBanner()->text()->text(), QStringLiteral("3 folders couldn't be read."));
    EXPECT_FALSE(page.shows(report->warningBanner()->settingsButton())) << "unreadable folders offer no button";
}

TEST(OverviewPage, WarningRule)
{
    // An absent hint or count leaves that part out of the report altogether, which the rule must
    // treat like a count of 0.
    const auto report = [](std::optional<std::string> hint, std::optional<std::uint64_t> unreadable) {
        ScanReport r;
        if (hint)
            r.coverageDetails = ScanReport::CoverageDetails { hint, std::nullopt };
        if (unreadable)
            r.readErrors = ScanReport::ReadErrors { *unreadable };
        return r;
    };
    struct Case
    {
        AccessStatus access;
        ScanReport report;
        std::optional<OverviewWarning> expected;
    };
    // Access being off wins over unreadable folders, whether the status or the report's hint says
    // so: both first cases have 5 unreadable folders and still give accessOff. A different hint
    // with 0 folders gives no warning, and neither does a report without details.
    const Case cases[] = {
        { AccessStatus::notGranted, report(std::nullopt, 5), OverviewWarning::accessOff() },
        { AccessStatus::granted, report("full_disk_access_required", 5), OverviewWarning::accessOff() },
        { AccessStatus::granted, report(std::nullopt, 1), OverviewWarning::unreadable(1) },
        { AccessStatus::unknown, report("other_hint", 0), std::nullopt },
        { AccessStatus::unknown, report(std::nullopt, std::nullopt), std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(OverviewWarning::of(c.report, c.access), c.expected);
    EXPECT_EQ(OverviewWarning::unreadable(1).text(), "1 folder couldn't be read.");
}

TEST(OverviewPage, RefreshesTheOverviewThenThePreviewForTheNewestReportOnly)
{
    Page page;
    // findings, breakdown and large get no script, so their requests wait until the test answers
    // them and the order of the steps can be seen.
    page.engine.script("report", test::OverviewRig::driveReport());
    page.model.engine().start();
    page.model.scan().loadSaved();
    page.run();
    // The refresh for the report waits on its first question.
    ASSERT_EQ(page.refreshes(), 1u);
    EXPECT_EQ(page.engine.count("large"), 0u) << "the preview waits for the overview";

    // A scan finishes meanwhile: its report starts a refresh of its own; the older one is dropped.
    page.model.scan().scan();
    page.run();
    page.engine.answer(page.engine.last("scan"), test::engineLine("scan-report.json"));
    page.run();
    ASSERT_EQ(page.refreshes(), 2u);
    // Every open findings request is answered, from whichever refresh or card, so that an older
    // refresh could go on if it were still alive.
    for (const auto &request : page.engine.waiting())
        if (request.command() == "findings")
            page.engine.answer(request, test::engineLine("findings.json"));
    page.run();
    // The breakdown is the refresh's second question; the preview follows its answer.
    for (const auto &request : page.engine.waiting())
        if (request.command() == "breakdown")
            page.engine.answer(request, test::engineLine("breakdown.json"));
    page.run();
    ASSERT_EQ(page.engine.count("large"), 1u) << "only the newest report's refresh goes on to the preview";

    // Leaving the page and coming back refreshes again.
    page.view.hide();
    // No new report arrives here; showing the page is enough for a third refresh.
    page.view.show();
    page.run();
    EXPECT_EQ(page.refreshes(), 3u);
}

} // namespace
