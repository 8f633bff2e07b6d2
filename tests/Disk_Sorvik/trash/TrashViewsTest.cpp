// The Trash views: the review sheet's ticks, sort, footer and Delete with the list frozen when the
// question opens; the popover's states; and the Trash button on the real stores of the app model.

#include "tests/Disk_Sorvik/overview/OverviewRig.h"
#include "tests/support/AccessibleAction.h"
#include "tests/support/QtApplication.h"
#include "tests/support/ScreenReaderWindows.h"
#include "tests/support/TabStops.h"

#include "Disk_Sorvik/review/TickListView.h"
#include "Disk_Sorvik/trash/TrashButton.h"
#include "Disk_Sorvik/trash/TrashReview.h"
#include "Disk_Sorvik/trash/TrashReviewModel.h"
#include "Disk_Sorvik/trash/TrashReviewSheet.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/overview/ScanProgress.h"
#include "SorvikUI/controls/Popover.h"
#include "shared/settings/MemorySettingsStore.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "shared/text/Format.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::test;
using Item = TrashListing::Trash::Item;
using Paths = std::vector<std::string>;

namespace {

// Checks the Trash's review sheet, popover and button, mostly on listings built by hand. The item
// and listing builders make the data, and Sheet opens a review sheet over it with its own settings
// and job centre, recording what the sheet hands over for deletion. The popover tests pass
// complete state values to one view at a time. The last test puts the button on the app model's
// stores, holds back the engine's answers and releases them one by one, so the moments before and
// after a listing can be told apart.
Item item(std::string path, std::uint64_t bytes)
{
    Item shown;
    shown.path = { std::move(path), false };
    shown.kind = Item::Kind::file;
    shown.allocatedBytes = bytes;
    return shown;
}

// Makes both places whatever it is given, so an empty argument yields a place with no items rather
// than no place. Counts and sizes are summed from the items upwards, which keeps the totals
// consistent with the lines.
TrashListing listing(std::vector<Item> home, std::vector<Item> usb = {})
{
    TrashListing shown;
    const std::pair<const char *, std::vector<Item> *> places[] = { { "This Computer", &home }, { "Backup", &usb } };
    for (const auto &[name, items] : places) {
        TrashListing::Trash trash;
        trash.name = name;
        trash.path = { std::string("/trash/") + name, false };
        trash.count = std::int64_t(items->size());
        for (const auto &i : *items)
            trash.allocatedBytes += i.allocatedBytes;
        trash.items = *items;
        shown.count += trash.count;
        shown.allocatedBytes += trash.allocatedBytes;
        shown.trashes.push_back(std::move(trash));
    }
    return shown;
}

// Three items in two places: 4,096 + 900,000 = 904,096 bytes on the computer and 50,000 on Backup,
// 954,096 in all. The figures expected below are worked out from these.
const TrashListing kListing =
    listing({ item("/h/files/a.txt", 4096), item("/h/files/big.iso", 900000) }, { item("/usb/files/c.zip", 50000) });

QAbstractButton *alertButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

// The stores and the recording come before the sheet in the struct, so the sheet is destroyed
// first, while what it was given still exists.
struct Sheet
{
    explicit Sheet(TrashListing shown = kListing, std::optional<std::string> sort = std::nullopt)
    {
        ensureQtApplication<QApplication>();
        // The order has to be stored before the sheet is built, as the sheet takes it from the
        // settings when it opens.
        if (sort)
            settings.set(TrashSort::kPreference, PropertyValue(*sort));
        sheet =
            std::make_unique<TrashReviewSheet>(shown, TrashSelection(shown), settings, jobs,
                                               json::SystemTime(std::chrono::hours(24 * 20000)), [this](Paths paths) {
                                                   // Recorded before the answer is given, so a refused
                                                   // deletion appears in the list as well.
                                                   deleted.push_back(paths);
                                                   return accepts;
                                               });
        sheet->resize(700, 560);
        sheet->show();
    }

    void press(const std::string &path) { sheet->list()->press(sheet->model().rowOf(path), int(TickRow::Part::row)); }

    MemorySettingsStore settings;
    JobCenter jobs;
    std::vector<Paths> deleted;
    // Read at the time of the call, so a test may change it after the sheet is open.
    bool accepts = true;
    std::unique_ptr<TrashReviewSheet> sheet;
};

} // namespace

TEST(TrashReviewSheet, TicksSortAndFooterFollowTheSelection)
{
    Sheet shown;
    TrashReviewSheet &sheet = *shown.sheet;
    // With the default selection every item here is ticked: 4,096 + 900,000 + 50,000 = 954,096
    // bytes.
    EXPECT_EQ(sheet.summary(), "3 of 3 items · " + QString::fromStdString(Format::bytes(954096)));
    EXPECT_TRUE(sheet.deleteButton()->isEnabled());
    // Sorted by size by default: big.iso first under its folder's header.
    EXPECT_EQ(sheet.model().rowOf("/h/files/big.iso"), 1);

    shown.press("/h/files/big.iso");
    // Without big.iso, 954,096 − 900,000 leaves 54,096 bytes in a.txt and c.zip.
    EXPECT_EQ(sheet.deleteButton()->text(), "Delete 2 items (" + QString::fromStdString(Format::bytes(54096)) + ")…");
    EXPECT_EQ(sheet.model().line(0).state, CleanReview::State::mixed);
    // A press on a mixed box ticks the whole folder. Only the next press, on a fully ticked one,
    // clears it.
    sheet.list()->press(0, int(TickRow::Part::box));
    EXPECT_EQ(sheet.model().line(0).state, CleanReview::State::on);
    sheet.list()->press(0, int(TickRow::Part::box));
    shown.press("/usb/files/c.zip");
    EXPECT_EQ(sheet.summary(), "0 of 3 items · " + QString::fromStdString(Format::bytes(0)));
    EXPECT_FALSE(sheet.deleteButton()->isEnabled());
    // Asking directly goes past the disabled button, so the method itself has to refuse an empty
    // selection.
    sheet.askToDelete();
    EXPECT_EQ(sheet.question(), nullptr);

    // A screen reader's action on a sort segment sorts, as a click does, and saves the order.
    auto *byName = sheet.findChild<QAbstractButton *>(QStringLiteral("trash.review.sort.name"));
    ASSERT_TRUE(byName);
    EXPECT_EQ(test::doFirstAction(byName), QStringLiteral("Toggle"));
    EXPECT_EQ(shown.settings.string(TrashSort::kPreference), "name");
    // By name a.txt comes before big.iso, so it takes row 1, just below the header. The check
    // state set below on row 1 therefore belongs to a.txt.
    EXPECT_EQ(sheet.model().rowOf("/h/files/a.txt"), 1);
    // The segments exclude one another: choosing the name order releases the size segment.
    EXPECT_FALSE(sheet.findChild<QAbstractButton *>(QStringLiteral("trash.review.sort.size"))->isChecked());
    // Assistive technologies tick a line through its check state.
    EXPECT_TRUE(sheet.model().setData(sheet.model().index(1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(sheet.model().selection().isTicked("/h/files/a.txt"));
    EXPECT_EQ(sheet.model().data(sheet.model().index(1), Qt::AccessibleTextRole).toString(),
              "a.txt, " + QString::fromStdString(Format::bytes(4096)) + ", ticked");

    // A stored order that is not one of ours sorts by size.
    Sheet stored(kListing, "Name");
    // Stored orders are matched with their case, so "Name" is not taken for "name" and falls back
    // to size.
    EXPECT_EQ(stored.sheet->model().sort().key, TrashSort::Key::size);
    Sheet dated(kListing, "date");
    EXPECT_EQ(dated.sheet->model().sort().key, TrashSort::Key::date);
}

TEST(TrashReviewSheet, DeleteHandsOverExactlyWhatWasTickedWhenTheQuestionOpened)
{
    Sheet shown;
    TrashReviewSheet &sheet = *shown.sheet;
    sheet.setSortKey(*TrashSort::fromRaw("name"));
    shown.press("/h/files/big.iso");
    sheet.askToDelete();
    // A guarded pointer, which turns null by itself if the sheet deletes the box.
    QPointer<QMessageBox> question = sheet.question();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), "Permanently Delete 2 items (" + QString::fromStdString(Format::bytes(54096)) + ")?");
    // This wording is for a partial selection. With everything ticked the question names the
    // places instead.
    EXPECT_EQ(question->informativeText(), "Unticked items stay in the Trash. This can’t be undone.");

    // The Trash changes while the question is up: a ticked item leaves, a new one arrives.
    sheet.listingChanged(listing({ item("/h/files/big.iso", 900000), item("/h/files/new.txt", 10) },
                                 { item("/usb/files/c.zip", 50000) }));
    // An absent listing does not clear the sheet; it keeps the last one it was given, as the
    // summary still counts three items.
    sheet.listingChanged(std::nullopt);
    // Only c.zip is both present and ticked: a.txt has left, big.iso was unticked, and new.txt
    // arrives unticked so that nothing the user has not seen is selected.
    EXPECT_EQ(sheet.summary(), "1 of 3 items · " + QString::fromStdString(Format::bytes(50000)));
    alertButton(question, "Delete")->click();
    // The frozen list, in the listing's order, never an empty one and never "everything".
    ASSERT_EQ(shown.deleted.size(), 1u);
    // a.txt is handed over although the current listing no longer has it, because the list was
    // fixed when the question opened.
    EXPECT_EQ(shown.deleted.front(), (Paths { "/h/files/a.txt", "/usb/files/c.zip" }));
    // The callback accepted the deletion, so the sheet closes.
    EXPECT_FALSE(sheet.isVisible());
}

TEST(TrashReviewSheet, ADeletionThatCannotStartKeepsTheSheetOpen)
{
    Sheet shown;
    shown.accepts = false;
    TrashReviewSheet &sheet = *shown.sheet;
    sheet.askToDelete();
    ASSERT_TRUE(sheet.question());
    // With all items ticked the text names each place that will be emptied, here the computer and
    // the Backup volume.
    EXPECT_EQ(sheet.question()->informativeText(),
              "Everything in the Trash on this computer and on Backup. This can’t be undone.");
    alertButton(sheet.question(), "Cancel")->click();
    EXPECT_TRUE(shown.deleted.empty());
    // Asked again without returning to the event loop, so the cancelled box must not block a new
    // question even while it awaits deletion.
    sheet.askToDelete();
    alertButton(sheet.question(), "Delete")->click();
    // The callback was called once and refused, so the sheet stays up with a note instead of
    // closing as if the work had begun.
    EXPECT_EQ(shown.deleted.size(), 1u);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.note(), TrashReviewSheet::kBusy);

    // While a long job runs the button is off.
    shown.jobs.tryStart(JobCenter::Job::Scan);
    EXPECT_FALSE(sheet.deleteButton()->isEnabled());
}

// Delete works again after a cancel, once the answered question has gone for good.
TEST(TrashReviewSheet, DeleteAsksAgainAfterACancel)
{
    Sheet shown;
    TrashReviewSheet &sheet = *shown.sheet;
    sheet.deleteButton()->click();
    QPointer<QMessageBox> cancelled = sheet.question();
    ASSERT_TRUE(cancelled);
    alertButton(cancelled, "Cancel")->click();
    // Waits, for up to 5 seconds, until the box has really been destroyed. This is the case the
    // test is about: a sheet that kept a stale pointer would fail on the next click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled.isNull(); }, 5000));

    sheet.deleteButton()->click();
    // Counts visible boxes only, so a hidden one awaiting deletion would not be taken for a second
    // question.
    const auto shownQuestions = [&] {
        int count = 0;
        for (auto *box : sheet.findChildren<QMessageBox *>())
            count += box->isVisible() ? 1 : 0;
        return count;
    };
    ASSERT_EQ(shownQuestions(), 1);
    alertButton(sheet.question(), "Delete")->click();
    ASSERT_EQ(shown.deleted.size(), 1u);
    // Cancelling leaves the ticks alone, so all three items are handed over.
    EXPECT_EQ(shown.deleted.front().size(), 3u);
}

TEST(TrashReviewSheet, AFolderWithAnItemThatCannotBeTickedTicksAndUnticksTheOthers)
{
    Item lossy = item("/h/files/caf?.txt", 10);
    // The flag marks a path whose displayed form is not its exact name. Such an item cannot be
    // ticked, as the text would not identify the file to delete.
    lossy.path.lossy = true;
    // The item stands between two ordinary ones, so ticking the folder has to go past it and still
    // reach b.txt.
    Sheet shown(listing({ item("/h/files/a.txt", 4096), lossy, item("/h/files/b.txt", 20) }));
    TrashReviewSheet &sheet = *shown.sheet;
    // Everything that can be ticked is: the folder reads ticked, and its box unticks it.
    EXPECT_EQ(sheet.model().line(0).state, CleanReview::State::on);
    sheet.list()->press(0, int(TickRow::Part::box));
    EXPECT_EQ(sheet.model().line(0).state, CleanReview::State::off);
    // The item that cannot be ticked still counts in the total of three.
    EXPECT_EQ(sheet.summary(), "0 of 3 items · " + QString::fromStdString(Format::bytes(0)));
    sheet.list()->press(0, int(TickRow::Part::box));
    EXPECT_EQ(sheet.model().line(0).state, CleanReview::State::on);
    // Ticking the whole folder must not reach this item, even though the header then reads fully
    // ticked.
    EXPECT_FALSE(sheet.model().selection().isTicked(lossy.path.display));
    // A folder holding only such items has no box to tick.
    Sheet lossyOnly(listing({ lossy }));
    // With nothing to tick, the header offers no box at all.
    EXPECT_FALSE(lossyOnly.sheet->model().line(0).tickable);
}

// A name with a right-to-left override and a folder with a zero-width space show escaped, in the line
// and in its tooltip.
TEST(TrashReviewSheet, NamesWithHiddenCharactersShowEscaped)
{
    const std::string path = "/h/fi\u200Bles/\u202Efdp.tmp";
    Sheet shown(listing({ item(path, 4096) }));
    // The row is found by the raw path; escaping affects only what is displayed. The title holds
    // the file name alone and the tooltip the full path.
    const auto &line = shown.sheet->model().line(shown.sheet->model().rowOf(path));
    EXPECT_EQ(line.title, QStringLiteral("\\u202efdp.tmp"));
    EXPECT_EQ(line.toolTip, QStringLiteral("/h/fi\\u200bles/\\u202efdp.tmp"));
}

TEST(TrashReviewSheet, TabMeetsTheSortControlBeforeTheList)
{
    Sheet shown;
    TrashReviewSheet &sheet = *shown.sheet;
    auto *bySize = sheet.findChild<QAbstractButton *>(QStringLiteral("trash.review.sort.size"));
    auto *byName = sheet.findChild<QAbstractButton *>(QStringLiteral("trash.review.sort.name"));
    ASSERT_TRUE(bySize && byName);
    const QList<QWidget *> stops = test::tabStopsAfter(bySize, 3);
    ASSERT_EQ(stops.size(), 3);
    EXPECT_EQ(stops[1], byName);
    EXPECT_EQ(stops[2], sheet.list()) << "the list after the sort control above it";
}

TEST(TrashReviewSheet, KeysShowAFolderAndNeverAskToDelete)
{
    Sheet shown;
    TrashReviewSheet &sheet = *shown.sheet;
    std::vector<std::string> opened;
    sheet.setShow([&](const std::string &folder) { opened.push_back(folder); });
    TickListView *list = sheet.list();
    list->setFocus();
    // Return on an item's line, and on the sheet itself, does not open the question.
    list->setCurrentIndex(sheet.model().index(sheet.model().rowOf("/h/files/a.txt")));
    // A Qt dialog normally passes Return on to its default button. Here that must not lead to a
    // deletion, whether the key goes to the list or to the sheet.
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(sheet.question(), nullptr);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(sheet.isVisible());

    // Return on a folder's header shows it, as its Show button does; so does its accessible action.
    list->setCurrentIndex(sheet.model().index(0));
    QTest::keyClick(list, Qt::Key_Return);
    // The folder passed on is the path of the Trash itself, not the directory in which its items
    // lie.
    EXPECT_EQ(opened, std::vector<std::string> { "/trash/This Computer" });
    // The first accessible child of the list is its first row, the header of This Computer.
    QAccessibleInterface *header = QAccessible::queryAccessibleInterface(list)->child(0);
    ASSERT_NE(header, nullptr);
    // The spoken name carries the folder's own totals, 4,096 + 900,000 = 904,096 bytes, not those
    // of the whole listing.
    EXPECT_EQ(header->text(QAccessible::Name),
              "This Computer, 2 items · " + QString::fromStdString(Format::bytes(904096)));
    ASSERT_TRUE(header->actionInterface()->actionNames().contains("Show"));
    header->actionInterface()->doAction("Show");
    // The accessible action runs the same callback as the key, making this the second call.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(sheet.question(), nullptr);
}

TEST(TrashReview, EachStateShowsItsContent)
{
    ensureQtApplication<QApplication>();
    ScanProgress progress;
    CleanupResult freed;
    freed.freedBytes = 1000;
    // Emptied while snapshots keep the files: the disk gained much less than was deleted.
    CleanupResult held;
    // Deleted 4.2 GB but gained only 0.3 GB: the gap between the two figures is what brings up the
    // longer explanation.
    held.freedBytes = 4'200'000'000;
    held.diskGainedBytes = 300'000'000;
    struct Case
    {
        const char *name;
        TrashReview::Values values;
        // An empty text means that the case checks the buttons only.
        QString expected;
        const char *button;
    };
    // A reading failure takes precedence over a listing that is present. The last two cases share
    // the failed state and differ only in the message, which decides both the title and whether
    // the access button is offered.
    const Case cases[] = {
        { "nothing read yet", { std::nullopt, std::nullopt, CleanupState::idle() }, "The Trash is empty.", nullptr },
        { "empty listing", { listing({}), std::nullopt, CleanupState::idle() }, "The Trash is empty.", nullptr },
        { "failure over a listing",
          { kListing, "The engine couldn't answer.", CleanupState::idle() },
          "Can’t Read the Trash",
          "trash.popover.done" },
        { "contents", { kListing, std::nullopt, CleanupState::idle() }, "Trash", "trash.popover.empty" },
        { "emptying, no event yet",
          { kListing, std::nullopt, CleanupState::running() },
          "Emptying… 0 of 3",
          "trash.popover.stop" },
        { "outcome", { kListing, std::nullopt, CleanupState::finished(freed) }, QString(), "trash.popover.done" },
        { "outcome the disk gained little of",
          { kListing, std::nullopt, CleanupState::finished(held) },
          "Deleted 4.2 GB. The disk gained only 300 MB: snapshots, other copies or open files may still hold the rest.",
          "trash.popover.done" },
        { "emptying failed",
          { kListing, std::nullopt, CleanupState::failed("Nope. Full Disk Access needed.") },
          "Couldn’t Empty the Trash",
          "trash.popover.access" },
        { "reading denied",
          { kListing, std::nullopt, CleanupState::failed("Can't read the Trash.") },
          "Can’t Read the Trash",
          "trash.popover.done" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case, so labels and buttons of the previous state cannot satisfy the
        // search.
        TrashReview review(progress, {});
        review.show(c.values);
        QStringList texts;
        for (auto *label : review.findChildren<QLabel *>())
            texts << label->text();
        if (!c.expected.isEmpty()) {
            EXPECT_TRUE(texts.contains(c.expected)) << texts.join(" | ").toStdString();
        }
        // Checked in both directions: the access button must be there in the case that names it
        // and absent in the others. A null name is replaced first, because a string_view must not
        // be built from a null pointer.
        EXPECT_EQ(review.findChild<QPushButton *>("trash.popover.access") != nullptr,
                  std::string_view(c.button ? c.button : "") == "trash.popover.access");
        if (c.button) {
            EXPECT_TRUE(review.findChild<QPushButton *>(c.button));
        }
    }
    // While a long job runs, "Empty Trash…" is off.
    TrashReview busy(progress, {});
    // The fourth value, which the table leaves at its default, says here that emptying cannot
    // start now.
    busy.show({ kListing, std::nullopt, CleanupState::idle(), false });
    ASSERT_TRUE(busy.findChild<QPushButton *>("trash.popover.empty"));
    EXPECT_FALSE(busy.findChild<QPushButton *>("trash.popover.empty")->isEnabled());

    // A determinate bar only with the engine's own total.
    TrashReview review(progress, {});
    // The progress object is shared by all the views but stays without an event until now, so the
    // table's running case had only the listing to go by.
    ProgressEvent event;
    event.phase = ProgressEvent::Phase::Deleting;
    event.itemsDone = 3;
    event.itemsTotal = 10;
    progress.setLatest(event);
    review.show({ kListing, std::nullopt, CleanupState::running() });
    QStringList texts;
    for (auto *label : review.findChildren<QLabel *>())
        texts << label->text();
    // The total is the engine's 10, not the 3 items of the listing, which served only while no
    // event had come.
    EXPECT_TRUE(texts.contains("Emptying… 3 of 10"));
}

TEST(TrashButton, ShowsTheTrashSizeAndOpensItsReview)
{
    OverviewRig rig;
    // Requests for the Trash now stay open until the test answers them, so the state before the
    // first listing can be checked.
    rig.engine.hold("empty-trash");
    rig.loadDriveReport();
    TrashButton::Stores stores { rig.model.trash(), rig.model.cleanup(), rig.model.engine(), rig.model.jobs(),
                                 rig.model.scan(),  rig.model.access(),  rig.settings,       rig.clock };
    TrashButton button(stores, {});
    button.show();
    rig.run();
    // Ready and free: the listing is asked for; nothing shows until it comes.
    ASSERT_GE(rig.engine.waiting().size(), 1u);
    EXPECT_FALSE(button.isShown());
    rig.engine.answer(rig.engine.last("empty-trash"), test::engineLine("empty-trash-list.json"));
    rig.run();
    EXPECT_TRUE(button.isShown());
    // The total allocated size in the fixture's listing.
    EXPECT_EQ(button.text(), QString::fromStdString(Format::bytes(1812778188)));
    EXPECT_EQ(button.toolTip(), "Trash: 3 items");

    button.click();
    rig.run();
    EXPECT_TRUE(rig.model.trash().isReviewing());
    ASSERT_TRUE(button.popover());
    EXPECT_TRUE(button.popover()->isVisible());
    EXPECT_TRUE(test::screenReadersList(button.popover()));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button.popover())->text(QAccessible::Name), "Trash");
    // Hiding the popover by any route has to clear the store's reviewing flag, or the store would
    // go on treating the review as open.
    button.popover()->hide();
    EXPECT_FALSE(rig.model.trash().isReviewing());

    // The sheet is opened by the store's flag, not by the button itself, and closing it clears the
    // flag again.
    rig.model.trash().setChoosing(true);
    ASSERT_TRUE(button.sheet());
    EXPECT_EQ(button.sheet()->model().selection().tickedItemCount(*rig.model.trash().listing()), 3u);
    button.sheet()->reject();
    EXPECT_FALSE(rig.model.trash().isChoosing());

    rig.model.trash().load();
    rig.run();
    // The same answer with only the count set to 0. Items and sizes are left in place, so the
    // button must go by the count when it hides.
    rig.engine.answer(rig.engine.last("empty-trash"),
                      test::with(test::engineLine("empty-trash-list.json"), "/results/count", 0));
    rig.run();
    EXPECT_FALSE(button.isShown());
}
