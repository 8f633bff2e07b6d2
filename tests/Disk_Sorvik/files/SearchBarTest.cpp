// The selection bar: the sum of the ticked hits, its buttons and when they stop, the confirmation's
// texts, the deletion of exactly the ticked hits the search still returns, and the rows of a running and
// an ended deletion.

#include "tests/Disk_Sorvik/files/SearchRig.h"
#include "tests/support/EventLoop.h"

#include "Disk_Sorvik/files/SearchBar.h"
#include "SorvikKit/records/SelectionFile.h"
#include "SorvikUI/states/DeleteOutcome.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// Takes the selection bar from a first tick to a finished or failed deletion. The tests that need
// a page build a BarRig, which shows the page and then searches, so the hits are listed before
// anything is ticked. Ticks go through the search store, and the bar is read back through its
// labels, buttons and stage. confirm() clicks Delete and returns the message box; the deletion
// starts once that box's "confirm" button is clicked and the rig has run. From then on the test
// plays the engine, sending progress, an answer or a failure for the last "apply" request.
struct BarRig : test::SearchRig
{
    BarRig()
    {
        page();
        searchFor(SearchQuery::withText("receipt"));
    }

    SearchBar &bar() { return *page().bar(); }

    QMessageBox *confirm()
    {
        // The lookup below relies on the click returning while the box is still open, so the box
        // must not block in a nested event loop.
        bar().deleteButton()->click();
        return page().findChild<QMessageBox *>();
    }
};

} // namespace

TEST(SearchBar, SumsTheTickedHitsAndShowsWhileThereAreAny)
{
    BarRig rig;
    EXPECT_FALSE(rig.page().showsBar());
    EXPECT_TRUE(rig.bar().isHidden());

    rig.search().toggle(test::kReceipt);
    EXPECT_TRUE(rig.page().showsBar());
    EXPECT_FALSE(rig.bar().isHidden());
    EXPECT_EQ(rig.bar().summary()->text(), QStringLiteral("1 selected \u00B7 246 KB"));
    rig.search().toggle(test::kReceiptApp);
    EXPECT_EQ(rig.bar().summary()->text(), QStringLiteral("2 selected \u00B7 59 MB"));
    EXPECT_TRUE(rig.bar().deleteButton()->isEnabled());
    EXPECT_TRUE(rig.bar().deselectAll()->isEnabled());

    // Any long job holds both buttons, also one of another page, whose progress is not shown here.
    ASSERT_TRUE(rig.model.jobs().tryStart(JobCenter::Job::Duplicates));
    // The stage stays at ticked because the job that runs is not a deletion; only the buttons
    // react to it.
    EXPECT_EQ(rig.bar().stage(), DeletionStage::ticked);
    EXPECT_FALSE(rig.bar().deleteButton()->isEnabled());
    EXPECT_FALSE(rig.bar().deselectAll()->isEnabled());
    // A disabled button ignores click(), so the job has to end before Deselect All can be pressed
    // below.
    rig.model.jobs().finish(JobCenter::Job::Duplicates);

    rig.bar().deselectAll()->click();
    EXPECT_TRUE(rig.search().checked().empty());
    EXPECT_TRUE(rig.bar().isHidden());
}

TEST(SearchBar, ConfirmationTexts)
{
    // Sizes use decimal units: 245,760 / 1000 is 245.76, shown as 246 KB. Dividing by 1024 would
    // give 240.
    EXPECT_EQ(SearchBar::confirmTitle(1, 245'760), QStringLiteral("Delete 1 item (246 KB)?"));
    EXPECT_EQ(SearchBar::confirmTitle(12, 3'000'000'000), QStringLiteral("Delete 12 items (3 GB)?"));
    EXPECT_EQ(SearchBar::confirmText({ "a.pdf" }),
              QStringLiteral("a.pdf\nThey won’t go to the Trash. This can’t be undone."));
    // Five names are still listed in full; from the sixth on, the rest are only counted, so seven
    // give five names and 7 - 5 = 2 others.
    EXPECT_EQ(SearchBar::confirmText({ "1", "2", "3", "4", "5" }),
              QStringLiteral("1\n2\n3\n4\n5\nThey won’t go to the Trash. This can’t be undone."));
    EXPECT_EQ(SearchBar::confirmText({ "1", "2", "3", "4", "5", "6", "7" }),
              QStringLiteral("1\n2\n3\n4\n5\nand 2 others\nThey won’t go to the Trash. This can’t be undone."));
    // Six names leave 6 - 5 = 1, which takes the singular. The line breaks in the pattern make
    // "others" fail here.
    EXPECT_TRUE(SearchBar::confirmText(std::vector<std::string>(6, "x")).contains(QStringLiteral("\nand 1 other\n")));
}

TEST(SearchBar, CancelLeavesEverythingAsItWas)
{
    BarRig rig;
    rig.search().toggle(test::kReceipt);
    QMessageBox *alert = rig.confirm();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("Delete 1 item (246 KB)?"));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("receipt-2024.pdf\nThey won’t go to the Trash. This can’t be undone."));
    // Counted with the box already open, so that only requests caused by the cancelling would show
    // up as a difference.
    const auto sent = rig.engine.requests().size();
    alert->reject();
    rig.run();
    EXPECT_EQ(rig.engine.requests().size(), sent);
    EXPECT_EQ(rig.search().checked(), std::set<std::string> { test::kReceipt });
}

TEST(SearchBar, DeleteHandsOverOnlyTickedHitsTheSearchStillReturnsAsDeletable)
{
    BarRig rig;
    rig.search().toggle(test::kReceipt);
    rig.search().toggle(test::kReceiptApp);
    // By the time the user confirms, the receipt has gone from the scan.
    auto now = test::engineLine("search.json");
    // Item 0 is the receipt, so the app is the one ticked hit this answer still contains.
    now["results"]["items"].erase(0);
    // Scripted before the click, because confirming searches again and the deletion is built from
    // that answer.
    rig.engine.scriptOnce("search", now);
    rig.confirm()->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    rig.run();
    const auto apply = rig.engine.last("apply");
    // The second argument of "apply" is the path of a selection file. Its whole contents are
    // compared, so one path too many fails as well as one missing.
    EXPECT_EQ(test::readFile(apply.args.at(1)), SelectionFile::contents({ test::kReceiptApp }));
    EXPECT_TRUE(rig.search().checked().empty());

    // Running: the progress row, even with nothing ticked.
    EXPECT_FALSE(rig.bar().isHidden());
    EXPECT_EQ(rig.bar().stage(), DeletionStage::deleting);
    EXPECT_EQ(rig.bar().progress()->status()->text(), QStringLiteral("Checking the items…"));
    EXPECT_EQ(rig.bar().progress()->bar()->maximum(), 0) << "indeterminate before any count";
    rig.engine.progress(apply, { { "phase", "deleting" }, { "items_done", 1 }, { "items_total", 2 } });
    rig.run();
    // The line redraws at most every 100 ms.
    EXPECT_TRUE(test::runEventsUntil(
        [&] { return rig.bar().progress()->status()->text() == QStringLiteral("Deleting… 1 of 2"); }));
    EXPECT_GT(rig.bar().progress()->bar()->maximum(), 0);
    // One of two items is half the way, whatever maximum the bar uses for its scale.
    EXPECT_EQ(rig.bar().progress()->bar()->value(), rig.bar().progress()->bar()->maximum() / 2);

    // Ended: the outcome until Done.
    rig.engine.answer(apply, test::engineLine("apply.json"));
    rig.run();
    EXPECT_EQ(rig.bar().stage(), DeletionStage::outcome);
    // The result can be read only after the answer has been processed, hence the run() before it.
    EXPECT_EQ(rig.bar().outcome()->title()->text(),
              QString::fromStdString(rig.model.cleanup().state().result->summary()));
    // The answer kept the last copy of a set and an item that changed since the scan.
    EXPECT_EQ(rig.bar().outcome()->note()->text(),
              QStringLiteral("Kept 1 copy, because no other copy of it is left. Kept 1 item, because it changed since "
                             "the scan. Scan again to see what is there now."));
    // The ticks were cleared when the deletion started, so with the outcome dismissed the bar has
    // nothing left to show.
    rig.bar().outcome()->doneButton()->click();
    EXPECT_TRUE(rig.bar().isHidden());
}

TEST(SearchBar, AFailedDeletionSaysWhyUntilDone)
{
    BarRig rig;
    rig.search().toggle(test::kReceipt);
    rig.confirm()->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    rig.run();
    // The request must have been sent before it can be failed, which is why the rig runs after the
    // confirming click.
    rig.engine.finish(rig.engine.last("apply"), "failed", "The selection no longer matches the scan.");
    rig.run();
    EXPECT_EQ(rig.bar().stage(), DeletionStage::outcome);
    EXPECT_EQ(rig.bar().outcome()->title()->text(), QStringLiteral("Delete Failed"));
    EXPECT_EQ(rig.bar().outcome()->note()->text(), QStringLiteral("The selection no longer matches the scan."));
    // A hidden label keeps its text, so the text check alone would not prove that the reason can
    // be seen.
    EXPECT_FALSE(rig.bar().outcome()->note()->isHidden());
}
