// The Developer page over the app model and a scripted engine, offscreen: each state of the page, ticking
// a row, and a clean from the confirmation through its progress to its outcome.

#include "tests/Disk_Sorvik/AppRig.h"
#include "tests/SorvikKit/EngineFixture.h"
#include "tests/support/QtApplication.h"

#include "Disk_Sorvik/devdata/FindingRow.h"
#include "Disk_Sorvik/devdata/FindingsAreaView.h"
#include "Disk_Sorvik/devdata/FindingsCleanBar.h"
#include "Disk_Sorvik/devdata/FindingsList.h"
#include "Disk_Sorvik/devdata/FindingsSection.h"
#include "Disk_Sorvik/devdata/UnlistedRow.h"
#include "Disk_Sorvik/frame/ScanningView.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/states/DeleteOutcome.h"
#include "SorvikUI/states/EngineStoppedView.h"
#include "SorvikUI/states/FailedView.h"
#include "SorvikUI/states/MessageView.h"
#include "SorvikUI/states/PageMessage.h"
#include "shared/text/Format.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItem>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace sorvik;
using Content = FindingsAreaView::Content;

namespace {

// Both paths must match findings in findings.json that are ticked from the start: rows are looked
// up by them, and the arguments of the clean are searched for them. The cleaning test unticks kNpm
// and leaves kPip ticked, so one stands for a path that goes to the engine and the other for one
// that must not.
const QString kPip = QStringLiteral("/home/ana/.cache/pip");
const QString kNpm = QStringLiteral("/home/ana/.npm/_cacache");

// Takes the recorded findings answer and swaps its list for the developer findings alone. With any
// false the loop keeps nothing, which gives a successful answer with an empty list, a different
// case from a failed load.
json::Json developerFindings(bool any = true)
{
    json::Json line = test::engineLine("findings.json");
    // Made as an array from the start, so the answer still carries a list when nothing is kept.
    json::Json kept = json::Json::array();
    for (const json::Json &finding : line["results"]["findings"])
        if (any && finding["category"] == "developer")
            kept.push_back(finding);
    line["results"]["findings"] = kept;
    return line;
}

// Adds the page to the app rig. A test scripts the engine and brings the model to the wanted state
// first, then calls show().
struct PageRig : test::AppRig
{
    PageRig() { test::ensureQtApplication<QApplication>(); }
    // Members are destroyed in reverse order, so shown would go before page, whose callback writes
    // to it. Resetting the page here ends it while shown and the stores of the base still exist.
    ~PageRig() { page.reset(); }

    // Builds a new page over the stores as they are now and drops an earlier one, so a returned
    // reference is good until the next show() or the end of the rig.
    FindingsAreaView &show()
    {
        page = std::make_unique<FindingsAreaView>(
            FindingsAreaView::Stores { model.developer(), model.scan(), model.engine(), model.jobs(), clock },
            FindingsAreaCopy::developer(), [this](const QString &path) { shown.push_back(path); });
        page->resize(900, 700);
        page->show();
        // Lets the requests set off by building the page get their scripted answers, so tests can
        // check its state right after show().
        run();
        return *page;
    }

    // The engine started and the saved scan asked for, with none saved: the launch scan the whole app
    // would start is not this page's business.
    void startWithoutReport()
    {
        engine.script("access", test::engineLine("access.json"));
        // The not_found answer stands for no saved scan; the page then reports PageKind::noScan.
        engine.script("report", test::ScriptedEngine::line("report", "not_found"));
        model.engine().start();
        run();
        model.scan().loadSaved();
        run();
    }

    std::unique_ptr<FindingsAreaView> page;
    QStringList shown;
};

} // namespace

TEST(FindingsAreaView, WithoutAScanItAsksForOneAndWithNothingFoundItSaysWhere)
{
    PageRig rig;
    rig.startWithoutReport();
    FindingsAreaView &page = rig.show();
    EXPECT_EQ(page.state().kind, PageKind::noScan);
    EXPECT_EQ(page.message()->objectName(), QStringLiteral("devtools.noScan"));
    EXPECT_FALSE(page.cleanBar()->isVisible());

    // The answers are scripted before loadSaved(), because the report's arrival makes the page
    // that is already open ask for its findings. The same page object moves from noScan to its own
    // empty state.
    rig.engine.script("findings", developerFindings(false));
    rig.engine.script("breakdown", test::engineLine("breakdown.json"));
    rig.engine.script("report", test::engineLine("report.json"));
    rig.model.scan().loadSaved();
    rig.run();
    EXPECT_EQ(page.state(), FindingsAreaView::State::ofOwn(Content::none));
    EXPECT_EQ(page.message()->objectName(), QStringLiteral("devtools.none"));
    EXPECT_TRUE(page.message()->message()->text().endsWith(QStringLiteral("developer tools in Home.")))
        << page.message()->message()->text().toStdString();
}

TEST(FindingsAreaView, AFailedLoadOffersTryAgainAndAStoppedEngineReplacesEverything)
{
    PageRig rig;
    rig.startIdle();
    // The error serves one request. The lasting script set further down then answers the retry, so
    // the button click alone takes the page from failed to list.
    rig.engine.scriptOnce("findings", test::ScriptedEngine::line("findings", "error", "The saved scan is damaged."));
    FindingsAreaView &page = rig.show();
    ASSERT_EQ(page.state(), FindingsAreaView::State::ofOwn(Content::failed));
    EXPECT_EQ(page.message()->message()->text(), QStringLiteral("The saved scan is damaged."));

    rig.engine.script("findings", developerFindings());
    rig.engine.script("breakdown", test::engineLine("breakdown.json"));
    page.message()->action()->click();
    rig.run();
    EXPECT_EQ(page.state(), FindingsAreaView::State::ofOwn(Content::list));

    // Needs a rig of its own, since engineRefuses has to be set before the model starts.
    PageRig refused;
    refused.engineRefuses = true;
    refused.model.start();
    refused.run();
    EXPECT_EQ(refused.show().state().kind, PageKind::engineStopped);
    auto *stopped = qobject_cast<EngineStoppedView *>(refused.page->stateView());
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->restart()->text(), QStringLiteral("Restart"));
}

// The engine's and the scan's own states are the views every page shares, with their texts and actions.
TEST(FindingsAreaView, TheEngineAndScanStatesAreTheSharedViews)
{
    PageRig refused;
    refused.engineRefuses = true;
    refused.model.start();
    refused.run();
    FindingsAreaView &stoppedPage = refused.show();
    auto *stopped = qobject_cast<EngineStoppedView *>(stoppedPage.stateView());
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->isVisible());
    EXPECT_EQ(stopped->message()->title()->text(), QStringLiteral("Disk Sorvik stopped working in the background."));

    PageRig rig;
    rig.startWithoutReport();
    FindingsAreaView &page = rig.show();
    // No answer for the scan is scripted, so it stays open and the page can be checked in the
    // middle of it, with its counts still at zero.
    rig.model.scan().scan();
    rig.run();
    ASSERT_EQ(page.state().kind, PageKind::scanning);
    auto *scanning = qobject_cast<ScanningView *>(page.stateView());
    ASSERT_TRUE(scanning);
    EXPECT_TRUE(scanning->isVisible());
    EXPECT_EQ(scanning->phase()->text(), QStringLiteral("Reading folders\u2026"));
    EXPECT_TRUE(scanning->progressLine()->text().startsWith(QStringLiteral("0 folders \u00B7 0 files")))
        << scanning->progressLine()->text().toStdString();

    // Ends the open scan request as failed; its sentence becomes the message under the view's
    // fixed title.
    rig.engine.finish(rig.engine.last("scan"), "failed", "The disk went away.");
    rig.run();
    ASSERT_EQ(page.state().kind, PageKind::scanFailed);
    auto *failed = qobject_cast<FailedView *>(page.stateView());
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->isVisible());
    EXPECT_EQ(failed->message()->title()->text(), QStringLiteral("The Scan Failed"));
    EXPECT_EQ(failed->message()->message()->text(), QStringLiteral("The disk went away."));
    EXPECT_EQ(failed->tryAgain()->text(), QStringLiteral("Try Again"));
    failed->tryAgain()->click();
    rig.run();
    // The rig began without a launch scan, so the two requests are the one made above and the one
    // from Try Again.
    EXPECT_EQ(rig.engine.count("scan"), 2u) << "Try Again scans again";
}

TEST(FindingsAreaView, TicksGoToTheStoreAndTheCleanRunsToItsOutcome)
{
    PageRig rig;
    rig.startIdle();
    rig.engine.script("findings", developerFindings());
    rig.engine.script("breakdown", test::engineLine("breakdown.json"));
    FindingsAreaView &page = rig.show();
    ASSERT_EQ(page.state(), FindingsAreaView::State::ofOwn(Content::list));
    EXPECT_EQ(page.headerSafe()->text().toStdString().find("safe to clean") != std::string::npos, true);
    EXPECT_TRUE(page.unlistedRow()->isVisible());
    FindingsCleanBar &bar = *page.cleanBar();
    // Two findings are ticked before any click. 2147483648 is too big for a 32-bit int, so the
    // literal has a wider type and the sum, 3758096384, does not overflow.
    EXPECT_EQ(bar.cleanButton()->text(), FindingsCleanBar::buttonTitle(2, 2147483648 + 1610612736));

    // Unticking a row through its box reaches the store; the list shows what the store decided.
    QStandardItem *npm = page.list()->titleItem(kNpm);
    ASSERT_TRUE(npm);
    npm->setCheckState(Qt::Unchecked);
    rig.run();
    EXPECT_FALSE(rig.model.developer().selection().paths.contains(kNpm.toStdString()));
    // The item is looked up again instead of reusing npm, as the list may have replaced its items
    // when the store changed.
    EXPECT_EQ(page.list()->titleItem(kNpm)->checkState(), Qt::Unchecked);
    // Without npm's 1610612736 bytes, 3758096384 comes down to pip's 2147483648.
    EXPECT_EQ(bar.summaryLabel()->text(), FindingsCleanBar::summary(1, 2147483648));
    EXPECT_EQ(page.list()->menuItems(page.list()->titleItem(kPip)->index()),
              (QStringList { QStringLiteral("Show in Files"), QStringLiteral("Copy Path") }));

    QMessageBox *box = bar.confirm();
    ASSERT_TRUE(box);
    // The escape button is the one the Escape key stands for, so this is the way out without
    // cleaning.
    box->escapeButton()->click();
    rig.run();
    EXPECT_EQ(rig.engine.count("clean"), 0u);

    box = bar.confirm();
    ASSERT_TRUE(box);
    // The button is picked by its text, which also checks the word the user sees.
    for (QAbstractButton *button : box->buttons())
        if (button->text() == QStringLiteral("Clean"))
            button->click();
    rig.run();
    ASSERT_EQ(rig.engine.count("clean"), 1u);
    const auto args = rig.engine.last("clean").args;
    EXPECT_NE(std::find(args.begin(), args.end(), kPip.toStdString()), args.end());
    EXPECT_EQ(std::find(args.begin(), args.end(), kNpm.toStdString()), args.end());
    // No answer to clean was scripted, so the request is still open and the bar stays in this
    // stage until the answer below.
    EXPECT_EQ(bar.stage(), DeletionStage::deleting);
    EXPECT_FALSE(page.list()->titleItem(kPip)->isEnabled()) << "no ticking while the area is being cleaned";

    rig.engine.answer(rig.engine.last("clean"), test::engineLine("clean.json"));
    rig.run();
    EXPECT_EQ(bar.stage(), DeletionStage::outcome);
    EXPECT_FALSE(bar.outcome()->title()->text().isEmpty());
    bar.outcome()->doneButton()->click();
    rig.run();
    EXPECT_EQ(bar.stage(), DeletionStage::ticked);
}

TEST(FindingsCleanBar, Texts)
{
    // Formatted by the same function the bar's texts are compared with, so the test does not fix
    // how zero bytes is written.
    const QString zero = QString::fromStdString(Format::bytes(0));
    EXPECT_EQ(FindingsCleanBar::summary(0, 0), QStringLiteral("0 items selected \u00B7 ") + zero);
    EXPECT_EQ(FindingsCleanBar::buttonTitle(1, 0), QStringLiteral("Clean 1 Item (%1)").arg(zero));

    Finding review;
    review.safety = Safety::review;
    review.explanation = "Build output.";
    EXPECT_EQ(FindingRow::badge(review),
              (FindingRow::Badge { QStringLiteral("Review"), QStringLiteral("Build output.") }));
    // The help text is the explanation alone while regenerates is empty, and both joined by a
    // space once it is set.
    review.regenerates = "The next build makes it again.";
    EXPECT_EQ(FindingRow::badge(review)->help, QStringLiteral("Build output. The next build makes it again."));
    Finding excluded;
    excluded.safety = Safety::safe;
    // Excluded gets its badge even on a safe finding; a finding that is safe and not excluded gets
    // none, as the last check shows.
    excluded.excluded = true;
    EXPECT_EQ(FindingRow::badge(excluded)->label, QStringLiteral("Excluded"));
    excluded.excluded = false;
    EXPECT_FALSE(FindingRow::badge(excluded));
}

// A project's folder name and path, with a right-to-left override and a zero-width space, show escaped.
TEST(FindingsSection, AProjectsNameAndPathShowWithHiddenCharactersEscaped)
{
    test::ensureQtApplication<QApplication>();
    FindingSection section;
    section.id = std::string(FindingSection::kProjectsId);
    section.title = "Projects";
    section.projects = { { "project:/home/ana/sh\u200Bop", "/home/ana/sh\u200Bop", "\u202Epohs", {}, 4096 } };
    const QList<QStandardItem *> rows = FindingsSection::items(section, {}, true);
    ASSERT_FALSE(rows.isEmpty());
    const QStandardItem *project = rows.front()->child(0);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->text(), QStringLiteral("\\u202epohs"));
    EXPECT_EQ(project->toolTip(), QStringLiteral("/home/ana/sh\\u200bop"));
    // The rows were never put into a model, so the test owns them. Deleting a row deletes its
    // children too, project among them.
    qDeleteAll(rows);
}
