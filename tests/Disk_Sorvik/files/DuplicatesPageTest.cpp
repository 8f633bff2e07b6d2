// The Duplicates page over real stores and a scripted engine: which body shows for each state of the
// scan, the engine and the search, the texts it words, the progress it shows, and what its buttons do.

#include "tests/Disk_Sorvik/files/FilesRig.h"
#include "tests/support/ScreenReaderChoice.h"

#include "Disk_Sorvik/files/DeleteBar.h"
#include "Disk_Sorvik/files/DuplicateSets.h"
#include "Disk_Sorvik/files/DuplicatesView.h"
#include "Disk_Sorvik/files/SearchingView.h"
#include "Disk_Sorvik/frame/ScanningView.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>

using namespace sorvik;
using Body = DuplicatesView::Body;
using Status = DuplicatesView::Status;

namespace {

// Drives a real DuplicatesView through the rig's stores, with the scripted engine standing at the
// far end. A test scripts an answer, acts on the page or on a store, lets run() drain the queued
// work, and then reads the page's state, labels and the requests the engine received. The order
// matters: an answer has to be scripted before the action that asks for it, because click() drains
// the queue itself. A request left without a scripted answer stays open, which is how the
// searching and scanning states are held still long enough to check.
class DuplicatesPageTest : public test::FilesTest
{
protected:
    // Built on first use, so a test decides what the stores already hold when the page first
    // draws: after loadReport() it opens on the offer to search, before it on the loading state.
    // It is shown at a real size because the tests check visibility and send mouse clicks.
    DuplicatesView &page()
    {
        if (!m_page) {
            m_page = std::make_unique<DuplicatesView>(scan, engineStore, jobs, cleanup, duplicates, clock, actions());
            m_page->resize(1000, 640);
            m_page->show();
            run();
        }
        return *m_page;
    }

    // Looks the label up below the current body on each call, so it follows a change of body. A
    // missing label yields the text "<no message.text>" and fails the comparison readably.
    QString message(const char *part = "message.text") { return test::labelText(page().bodyView(), part); }

    // The checks here end this helper, not the test that called it. A disabled button is reported
    // by its text, since a mouse click on it would simply do nothing and the failure would surface
    // later. Ends with run(), so a scripted answer has already been shown on return.
    void click(QAbstractButton *button)
    {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        run();
    }

    // Destroyed before the stores it refers to, because members of a derived class go before those
    // of its base.
    std::unique_ptr<DuplicatesView> m_page;
};

} // namespace

TEST_F(DuplicatesPageTest, TheFirstSearchWaitsForTheUserThenShowsItsProgressAndCanBeStopped)
{
    // The report comes before the first page() call; otherwise the page would open on its loading
    // state.
    loadReport();
    EXPECT_EQ(page().state(), DuplicatesView::State::ofOwn(Body::firstRun));
    EXPECT_EQ(message("message.title"), "No Search Yet");
    EXPECT_EQ(message(), "Looks for files of 1 MB or more with the same content in Home.");
    EXPECT_EQ(page().sizeMenu()->currentText(), "1 MB");
    EXPECT_EQ(engine.count("duplicates"), 0u) << "nothing is searched until the user asks";

    // No answer is scripted for this search, so it stays open until the test ends it by hand.
    click(page().action());
    ASSERT_EQ(page().state(), DuplicatesView::State::ofOwn(Body::searching));
    // The state check above ends the test on another body, which is what makes this cast valid.
    // The pointer is used again after the progress report, so the page has to update this body in
    // place and not rebuild it.
    auto *searching = static_cast<SearchingView *>(page().bodyView());
    EXPECT_EQ(searching->title()->text(), "Finding duplicates…");
    // Qt draws a progress bar whose minimum and maximum are both 0 as a busy indicator.
    EXPECT_EQ(searching->bar()->maximum(), 0) << "indeterminate without a total";
    // The files and the bytes are at different fractions on purpose: the title takes 1,234 of
    // 5,678 files, the bar takes 250 of 1,000 bytes.
    engine.progress(engine.last("duplicates"),
                    { { "phase", "hashing" },
                      { "files_done", 1234 },
                      { "files_total", 5678 },
                      { "bytes_read", 250 },
                      { "bytes_total", 1000 } });
    run();
    EXPECT_EQ(searching->title()->text(), "Comparing files… 1,234 of 5,678");
    // Compared as a ratio, 250 / 1,000 = 1/4, so the check holds whatever range the bar uses.
    EXPECT_EQ(searching->bar()->value() * 4, searching->bar()->maximum()) << "a quarter of the bytes read";

    // Stopping before the first answer returns to the offer, without a failure.
    click(searching->stopButton());
    // The engine's own "cancelled" line ends the request here; the click on Stop alone does not
    // produce it in the rig.
    engine.finish(engine.last("duplicates"), "cancelled");
    run();
    EXPECT_EQ(page().state(), DuplicatesView::State::ofOwn(Body::firstRun));
    EXPECT_EQ(page().status(), Status::none);

    engine.scriptOnce("duplicates", test::engineLine("duplicates.json"));
    click(page().action());
    EXPECT_EQ(page().state(), DuplicatesView::State::ofOwn(Body::results));
    ASSERT_TRUE(page().sets());
    // The two duplicate sets of the fixture.
    EXPECT_EQ(page().sets()->sets()->model()->rowCount(), 2);
    EXPECT_TRUE(page().bar()->isVisible());
}

TEST_F(DuplicatesPageTest, ProgressTitlesNeedAKnownNumberOfFiles)
{
    // Returns an optional because the title function takes one, with std::nullopt for a search
    // that has not reported yet.
    const auto hashing = [](std::optional<std::uint64_t> done, std::optional<std::uint64_t> total) {
        ProgressEvent event;
        event.phase = ProgressEvent::Phase::Hashing;
        event.filesDone = done;
        event.filesTotal = total;
        return std::optional(event);
    };
    EXPECT_EQ(duplicatesProgressTitle(std::nullopt), "Finding duplicates…");
    EXPECT_EQ(duplicatesProgressTitle(hashing(5, std::nullopt)), "Finding duplicates…");
    // A missing count of finished files reads as 0, while a missing total, as above, drops the
    // numbers altogether.
    EXPECT_EQ(duplicatesProgressTitle(hashing(std::nullopt, 12)), "Comparing files… 0 of 12");
    // The same 5 of 12 that would give a numbered title while hashing, so the phase alone makes
    // the difference.
    auto walking = hashing(5, 12);
    walking->phase = ProgressEvent::Phase::Walking;
    EXPECT_EQ(duplicatesProgressTitle(walking), "Finding duplicates…");
}

TEST_F(DuplicatesPageTest, WithoutAScanThePageWaitsThenOffersOne)
{
    // Builds the page before the engine store has started, so there is neither a report nor a
    // failure to show.
    EXPECT_EQ(page().state().kind, PageKind::loading) << "the saved scan is still being read";
    engine.script("report", test::ScriptedEngine::line("report", "not_found"));
    engineStore.start();
    scan.loadSaved();
    run();
    EXPECT_EQ(page().state().kind, PageKind::noScan);
    EXPECT_EQ(message(), QString::fromStdString("Scan " + ScanScope::drive().title() + " first."));
    click(page().action());
    // The scan gets no scripted answer and keeps running, which holds the page on the scanning
    // body for the checks below.
    EXPECT_EQ(engine.last("scan").args, (std::vector<std::string> { "scan", "--progress", "--scope", "drive" }));
    EXPECT_EQ(page().state().kind, PageKind::scanning);
    // A checked cast, unlike the one for the searching body: the class of the view is itself what
    // is tested.
    auto *scanning = qobject_cast<ScanningView *>(page().bodyView());
    ASSERT_TRUE(scanning) << "the scanning view every page shares";
    EXPECT_EQ(scanning->phase()->text(), QStringLiteral("Reading folders\u2026"));
}

TEST_F(DuplicatesPageTest, AStoppedEngineShowsItsSentenceWhateverElseIsTrue)
{
    // Has to be set before start(), which is the call that fails. No report was loaded either, so
    // the page would otherwise show its loading state; the stopped engine takes precedence.
    engine.failNextStart(EngineError::launchFailed("the file is damaged"));
    engineStore.start();
    run();
    EXPECT_EQ(page().state().kind, PageKind::engineStopped);
    EXPECT_EQ(message(), "The engine could not start: the file is damaged");
}

TEST_F(DuplicatesPageTest, AFailureShowsAloneOrAboveTheEarlierAnswer)
{
    loadReport();
    engine.scriptOnce("duplicates", test::ScriptedEngine::line("duplicates", "failed", "The saved scan is damaged."));
    click(page().action());
    EXPECT_EQ(page().state(), DuplicatesView::State::ofOwn(Body::failed));
    EXPECT_EQ(message("message.title"), "Search Failed");
    EXPECT_EQ(message(), "The saved scan is damaged.");

    engine.scriptOnce("duplicates", test::engineLine("duplicates.json"));
    click(page().action()); // Try Again
    engine.scriptOnce("duplicates", test::ScriptedEngine::line("duplicates", "failed", "Out of memory."));
    // Started on the store and not by a button, as the page now shows results. The same report is
    // searched again, so the earlier answer still belongs to it.
    duplicates.findDuplicates(scan.report());
    run();
    EXPECT_EQ(page().state(), DuplicatesView::State::ofOwn(Body::results)) << "the earlier answer stays";
    EXPECT_EQ(page().status(), Status::failure);
    // Searched from the whole page, because this line stands outside the body that holds the
    // results.
    EXPECT_EQ(test::labelText(&page(), "duplicates.failure"), "Out of memory.");
}

// Try Again searches the report its failure was drawn for, not one that arrived after it (here while
// the page was out of sight, so nothing searched it).
TEST_F(DuplicatesPageTest, TryAgainSearchesTheReportTheFailureWasDrawnFor)
{
    loadReport();
    // A copy, since the store's report is replaced by the newer one further down.
    const std::optional<std::string> drawnFor = scan.report()->scanId;
    engine.scriptOnce("duplicates", test::ScriptedEngine::line("duplicates", "failed", "The saved scan is damaged."));
    click(page().action());
    ASSERT_EQ(page().state(), DuplicatesView::State::ofOwn(Body::failed));
    // Kept to compare with later: the same pointer after the new report shows that the failed body
    // was not drawn again.
    QPushButton *tryAgain = page().action();

    newerReportOutOfSight(page());
    ASSERT_EQ(page().action(), tryAgain) << "the failure is still drawn";

    engine.scriptOnce("duplicates", test::engineLine("duplicates.json"));
    // Uses click() directly, as the page is hidden and the helper's mouse click is meant for a
    // shown one.
    tryAgain->click();
    run();
    // The failed search and this retry; the arrival of the newer report started none.
    EXPECT_EQ(engine.count("duplicates"), 2u);
    EXPECT_EQ(duplicates.searchedScan(), drawnFor);
}

TEST_F(DuplicatesPageTest, JobsDisableTheControlsAndAScanShowsItsLineAboveTheAnswer)
{
    loadReport();
    engine.scriptOnce("duplicates", test::engineLine("duplicates.json"));
    click(page().action());
    ASSERT_EQ(page().state(), DuplicatesView::State::ofOwn(Body::results));
    EXPECT_TRUE(page().sizeMenu()->isEnabled());

    // Left unanswered until further down, so the scan occupies the job centre while the page is
    // checked.
    scan.scan();
    run();
    EXPECT_EQ(page().status(), Status::scanning);
    EXPECT_EQ(page().state(), DuplicatesView::State::ofOwn(Body::results)) << "the answer stays usable";
    EXPECT_FALSE(page().sizeMenu()->isEnabled());

    // A new report searches the new scan once the job centre is free again.
    engine.script("duplicates", test::engineLine("duplicates.json"));
    // The changed scan_id is what makes this a report the page has not searched yet.
    engine.answer(engine.last("scan"), test::with(test::engineLine("scan-report.json"), "/scan_id", "newer"));
    run();
    EXPECT_EQ(engine.count("duplicates"), 2u);
    EXPECT_TRUE(page().sizeMenu()->isEnabled());

    // The menu's other size searches again at once.
    page().sizeMenu()->setCurrentIndex(1);
    // Qt emits activated for a user's choice and not for setCurrentIndex(), so the test sends it
    // itself.
    emit page().sizeMenu()->activated(1);
    run();
    EXPECT_EQ(engine.last("duplicates").args[2], "100000");
    EXPECT_EQ(settings.string(DuplicatesStore::kMinSizeKey), "100000");

    // So does a screen reader's pick of an item in the menu's open list.
    const std::string chosen = std::to_string(page().sizeMenu()->itemData(2).toULongLong());
    ASSERT_TRUE(test::chooseByScreenReader(page().sizeMenu(), 2));
    run();
    EXPECT_EQ(engine.last("duplicates").args[2], chosen);
    EXPECT_EQ(settings.string(DuplicatesStore::kMinSizeKey), chosen);
}

TEST_F(DuplicatesPageTest, AFolderScopeNamesTheFolderAndAnEmptyAnswerSaysSo)
{
    test::TempDir folder;
    // Scripted before select(), which asks for the chosen folder's report.
    engine.script("report", test::engineLine("report.json"));
    engineStore.start();
    scan.select(ScanScope::forFolder(folder.path().string()), false);
    run();
    const QString title = QString::fromStdString(ScanScope::forFolder(folder.path().string()).title());
    EXPECT_EQ(DuplicatesView::placeName(ScanScope::drive()), "Home");
    EXPECT_EQ(DuplicatesView::placeName(ScanScope::forFolder(folder.path().string())), title);
    EXPECT_EQ(message(), "Looks for files of 1 MB or more with the same content in " + title + ".");

    // The fixture's answer with its groups emptied: a successful search that found nothing. It
    // therefore counts as results, not as a failure or a first run, though the body is a message.
    engine.scriptOnce("duplicates",
                      test::with(test::engineLine("duplicates.json"), "/results/groups", json::Json::array()));
    click(page().action());
    EXPECT_EQ(page().state(), DuplicatesView::State::ofOwn(Body::results));
    EXPECT_EQ(test::labelText(page().bodyView(), "message.title"), "No Duplicates");
    EXPECT_EQ(message(), "No files of 1 MB or more have the same content in " + title + ".");
    EXPECT_FALSE(page().bar()->isVisible()) << "nothing to delete";
}
