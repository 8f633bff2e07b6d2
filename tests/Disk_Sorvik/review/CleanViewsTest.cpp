// The Safe to Clean card in each of its states on the app model's stores, its clean link, and the
// review sheet's ticks, totals, notes and the three lists it hands on.

#include "tests/Disk_Sorvik/overview/OverviewRig.h"
#include "tests/support/EventLoop.h"

#include "Disk_Sorvik/overview/EditingFlag.h"
#include "Disk_Sorvik/overview/cards/CleanCard.h"
#include "Disk_Sorvik/review/CleanReviewModel.h"
#include "Disk_Sorvik/review/CleanReviewSheet.h"
#include "Disk_Sorvik/review/TickListView.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "shared/text/Format.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::test;
using Paths = std::vector<std::string>;
using Row = CleanCard::Row;

namespace {

// Puts a CleanCard on the rig's own stores, with the engine's answers scripted beforehand. The
// findings answer is a parameter because its totals decide which row the card opens in; the other
// answers are the same for every test.
struct Card
{
    explicit Card(json::Json findings = engineLine("findings.json"))
    {
        // Answers have to be scripted before the engine starts and loads, since loadSaved() and
        // refresh() below send the requests that use them.
        rig.engine.script("findings", std::move(findings));
        rig.engine.script("report", OverviewRig::driveReport());
        rig.engine.script("breakdown", engineLine("breakdown.json"));
        rig.engine.script("large", engineLine("large.json"));
        rig.engine.script("empty-trash", engineLine("empty-trash-list.json"));
        rig.model.engine().start();
        rig.model.scan().loadSaved();
        rig.run();
        // The report view asks the overview store for the totals of the report on screen.
        rig.model.overview().refresh(rig.model.scan().report(), rig.model.scan().scope());
        // Lets the overview store take in its answers before the card is made, so the card starts
        // from settled totals and not from an empty store.
        rig.run();
        card = new CleanCard(
            CleanCard::Stores { rig.model.cleanup(), rig.model.overview(), rig.model.jobs(), rig.model.navigation() },
            editing, "/home/ana", &place);
        place.show();
        rig.run();
    }

    // isVisibleTo() asks whether the card itself is hidden inside its place, so the result doesn't
    // depend on whether a window is really on screen.
    bool drawn() const { return card->isVisibleTo(&place); }

    // Members are destroyed in reverse order, so the place and the card in it go before the
    // editing flag and the stores that the card refers to. Keep the rig first.
    OverviewRig rig;
    EditingFlag editing;
    // Where the card stands, as in the Overview's grid.
    QWidget place;
    CleanCard *card;
};

// Every finding made here is a safe folder, even the ones named like log files, so tests differ
// only in path, category, title, size and exclusion.
Finding finding(std::string path, std::string category, std::string title, std::uint64_t bytes, bool excluded = false)
{
    Finding shown;
    shown.path = { std::move(path), false };
    shown.category = std::move(category);
    shown.title = std::move(title);
    shown.allocatedBytes = bytes;
    shown.excluded = excluded;
    shown.safety = Safety::safe;
    shown.kind = Finding::Kind::folder;
    return shown;
}

// Opens a sheet on six findings in two categories: pip (3000) and three npm caches (5000, 1000 and
// an excluded 200) under developer, and two logs (400 and 300). Expected totals in the tests below
// are sums of these sizes, so changing one number here changes them too.
struct Review
{
    explicit Review(CleanReviewSheet::Scope scope = {})
    {
        ensureQtApplication<QApplication>();
        SafeFindings found { { finding("/home/ana/.cache/pip", "developer", "pip cache", 3000),
                               finding("/home/ana/.npm/_cacache", "developer", "npm cache", 5000),
                               finding("/home/ana/.npm/_logs", "developer", "npm cache", 1000),
                               finding("/home/ana/.npm/old", "developer", "npm cache", 200, true),
                               finding("/home/ana/.local/state/a.log", "logs", "Logs", 400),
                               finding("/home/ana/.local/state/b.log", "logs", "Logs", 300) },
                             { "Some folders could not be read." } };
        sheet = std::make_unique<CleanReviewSheet>(
            jobs, std::move(scope), [found](auto done) { done(found); },
            [this](Paths clean, Paths exclude, Paths include) {
                // Each apply adds one entry, in the order clean, exclude, include. Tests read them
                // as handed[n][0], [1] and [2].
                handed.push_back({ clean, exclude, include });
            },
            "/home/ana");
        sheet->show();
        // The loader answers inside the call, but the loaded phase is awaited through the event
        // loop, so nothing here relies on it being reached during construction.
        EXPECT_TRUE(runEventsUntil([&] { return sheet->phase() == CleanReviewSheet::Phase::loaded; }));
    }

    // Presses a line by its id: a category's key ("logs"), a group's category and title
    // ("developer:npm cache"), or a finding's path. The line must be on show, because rowOf()
    // gives -1 for one inside a closed group. The row part changes the tick, the chevron opens or
    // closes.
    void press(const std::string &id, TickRow::Part part = TickRow::Part::row)
    {
        sheet->list()->press(sheet->model().rowOf(id), int(part));
    }

    // Declared before the sheet, which is given a reference to it, so that the sheet is destroyed
    // first.
    JobCenter jobs;
    std::vector<std::array<Paths, 3>> handed;
    std::unique_ptr<CleanReviewSheet> sheet;
};

} // namespace

TEST(CleanCard, ShowsWhatIsSafeThenTheCleaningThenItsOutcome)
{
    Card shown;
    CleanCard &card = *shown.card;
    EXPECT_EQ(card.row(), Row::safe);
    EXPECT_EQ(card.title(), "Safe to Clean");
    EXPECT_EQ(card.detail(), "4 items: caches, logs, build output, and old versions.");
    // 4328521728 is the safe total in the findings answer; formatting it here keeps the test
    // independent of how sizes are written.
    EXPECT_EQ(card.cleanButton()->text(), "Clean " + QString::fromStdString(Format::bytes(4328521728)) + "…");
    EXPECT_TRUE(card.cleanButton()->isVisibleTo(&card));

    OverviewRig &rig = shown.rig;
    // The clean must be held before applyReview() sends it, otherwise the cleaning row could be
    // gone before it is looked at. The answer is given by hand further down.
    rig.engine.hold("clean");
    ASSERT_TRUE(rig.model.cleanup().applyReview({ "/home/ana/.cache/pip" }, {}, {}));
    rig.run();
    EXPECT_EQ(card.row(), Row::cleaning);
    EXPECT_EQ(card.title(), "Checking what’s safe…");
    // A maximum of 0 makes a QProgressBar show a busy state without a percentage, which suits the
    // time before any progress has arrived.
    EXPECT_EQ(card.progressBar()->maximum(), 0);
    EXPECT_TRUE(card.stopButton()->isVisibleTo(&card));
    // This event carries a done count and the freed bytes but no item total, hence the 0 in the
    // title below. The exact title also proves that the freed bytes are not repeated in it.
    rig.engine.progress(rig.engine.last("clean"),
                        { { "phase", "deleting" }, { "items_done", 1 }, { "bytes_freed", 2'000'000 } });
    rig.run();
    EXPECT_EQ(card.title(), "Cleaning… 1 of 0") << "the card says what is freed on a line of its own, once";

    // An item that changed since the scan stayed: the card says so, and to scan again.
    json::Json answer = engineLine("clean.json");
    // Added to the items already in the answer, so two reasons meet in one result: this changed
    // item, and the one in use by Files that the fixture brings along.
    answer["results"]["items"].push_back(
        { { "path", { { "display", "/home/ana/.cache/pip" }, { "lossy", false } } },
          { "outcome", { { "result", "skipped" }, { "reason", "changed_since_scan" } } } });
    rig.engine.answer(rig.engine.last("clean"), answer);
    rig.run();
    EXPECT_EQ(card.row(), Row::result);
    // The detail joins one sentence group per reason: first what changed since the scan, then what
    // is in use.
    EXPECT_EQ(card.detail(),
              "Kept 1 item, because it changed since the scan. Scan again to see what is there now. In "
              "use by Files. Quit it and clean again.");
    EXPECT_TRUE(card.doneButton()->isVisibleTo(&card));
    EXPECT_FALSE(card.cleanButton()->isVisibleTo(&card));
    card.doneButton()->click();
    rig.run();
    // Done has to dismiss the result. Which row follows is left open here.
    EXPECT_NE(card.row(), Row::result);
}

// The clean's own outcome says when the disk gained much less than the clean deleted.
TEST(CleanCard, SaysWhenTheDiskGainedMuchLessThanWasDeleted)
{
    Card shown;
    CleanCard &card = *shown.card;
    OverviewRig &rig = shown.rig;
    ASSERT_TRUE(rig.model.cleanup().applyReview({ "/home/ana/.cache/pip" }, {}, {}));
    rig.run();
    json::Json answer = engineLine("clean.json");
    // Far below the 3.76 GB that the answer reports as deleted, so the card has to explain the
    // gap. Sizes use decimal units: 300'000'000 bytes reads as 300 MB.
    answer["results"]["disk_gained_bytes"] = 300'000'000;
    rig.engine.answer(rig.engine.last("clean"), answer);
    rig.run();
    // Stops here if the result didn't arrive, as the detail text of another row would only give a
    // confusing failure.
    ASSERT_EQ(card.row(), Row::result);
    EXPECT_EQ(card.detail(),
              "Deleted 3.76 GB. The disk gained only 300 MB: snapshots, other copies or open files may still hold "
              "the rest. In use by Files. Quit it and clean again.");
}

TEST(CleanCard, CleanOnlyOffersEveryCategoryAndReviewsTheChosenOneAlone)
{
    Card shown;
    OverviewRig &rig = shown.rig;
    // Waits for at least two categories, since choosing one alone means something only if another
    // is left out.
    ASSERT_TRUE(rig.settle([&] {
        const auto &found = rig.model.overview().safeCategories();
        return found && found->size() > 1;
    }));
    // A copy, so a later refresh of the store can't change the list that the menu is compared
    // with.
    const auto categories = *rig.model.overview().safeCategories();
    QToolButton *menu = shown.card->cleanOnlyButton();
    ASSERT_TRUE(menu->isVisibleTo(shown.card));
    const auto entries = menu->menu()->actions();
    ASSERT_EQ(std::size_t(entries.size()), categories.size());
    // Entries follow the store's order, one per category, which is why the last entry can be
    // matched with categories.back() below.
    for (std::size_t i = 0; i < categories.size(); ++i)
        EXPECT_EQ(entries[int(i)]->text(),
                  QString::fromStdString(categories[i].label + " — " + Format::bytes(categories[i].bytes) + "…"));

    entries.back()->trigger();
    // The sheet exists as soon as the entry is triggered, but its list arrives later, so its phase
    // is awaited before the note is read.
    ASSERT_TRUE(shown.card->sheet());
    CleanReviewSheet &sheet = *shown.card->sheet();
    ASSERT_TRUE(rig.settle([&] { return sheet.phase() == CleanReviewSheet::Phase::loaded; }));
    EXPECT_TRUE(sheet.skipNote().contains(QString::fromStdString(categories.back().label)))
        << sheet.skipNote().toStdString();
    sheet.reject();
}

// The two totals pick the row: safe 0 with 37 excluded gives the excluded row, and 0 with 0 gives
// none, in which the card hides itself altogether.
TEST(CleanCard, NothingSafeOrOnlyExcludedItems)
{
    // test::with() sets one value at a JSON pointer and returns the changed answer, so the edits
    // stack: safe count 0, then excluded count 37, and for the second card excluded count 0.
    auto none = test::with(engineLine("findings.json"), "/results/totals/safe/count", 0);
    none = test::with(none, "/results/totals/excluded/count", 37);
    Card excluded(none);
    EXPECT_EQ(excluded.card->row(), Row::excluded);
    EXPECT_EQ(excluded.card->detail(), "37 items excluded from cleaning.");
    EXPECT_TRUE(excluded.card->reviewButton()->isVisibleTo(excluded.card));
    // Editing the grid puts the card's buttons away; afterwards only the state's own come back.
    excluded.editing.set(true);
    EXPECT_FALSE(excluded.card->reviewButton()->isVisibleTo(excluded.card));
    excluded.editing.set(false);
    EXPECT_TRUE(excluded.card->reviewButton()->isVisibleTo(excluded.card));
    EXPECT_FALSE(excluded.card->cleanButton()->isVisibleTo(excluded.card));
    // A widget that retains its size while hidden leaves a gap in the layout. Once editing is
    // over, a button that doesn't belong to the state must not hold such a space.
    EXPECT_FALSE(excluded.card->cleanButton()->sizePolicy().retainSizeWhenHidden());

    // With excluded items there is still something to review, so the card stays, unlike in the
    // none row below.
    EXPECT_TRUE(excluded.drawn());

    Card nothing(test::with(none, "/results/totals/excluded/count", 0));
    EXPECT_EQ(nothing.card->row(), Row::none);
    EXPECT_FALSE(nothing.drawn());
    EXPECT_EQ(nothing.card->title(), QString());
    // A clean link then finds nothing to review and is dropped.
    nothing.rig.model.navigation().setPendingClean(true);
    nothing.rig.run();
    // The request must be used up even though no sheet opened. If it stayed set, a later scan with
    // safe items could open a review nobody had just asked for.
    EXPECT_FALSE(nothing.rig.model.navigation().pendingClean());
    EXPECT_EQ(nothing.card->sheet(), nullptr);

    // Totals of a later scan bring the card back.
    OverviewRig &rig = nothing.rig;
    // The new answer is put in place before refresh(), which is the call that asks for it.
    rig.engine.script("findings", engineLine("findings.json"));
    rig.model.overview().refresh(rig.model.scan().report(), rig.model.scan().scope());
    EXPECT_TRUE(rig.settle([&] { return nothing.card->row() == Row::safe; }));
    EXPECT_TRUE(nothing.drawn());
    EXPECT_EQ(nothing.card->title(), "Safe to Clean");
}

TEST(CleanCard, CleanLinkOpensTheReviewWithItsSkippedCategoriesOnce)
{
    Card shown;
    NavigationModel &navigation = shown.rig.model.navigation();
    // The skipped categories are set before the flag, so they are already there whenever the flag
    // is acted on.
    navigation.setPendingCleanSkip({ "logs" });
    navigation.setPendingClean(true);
    shown.rig.run();
    ASSERT_TRUE(shown.card->sheet());
    // Opening the sheet clears both the flag and the skip list, so one link opens one review and
    // its skips don't leak into the next.
    EXPECT_FALSE(navigation.pendingClean());
    EXPECT_TRUE(navigation.pendingCleanSkip().empty());
    shown.card->sheet()->reject();
    // Closed may mean either that the card has let go of the sheet or that the sheet is merely
    // hidden, so both are accepted.
    EXPECT_TRUE(runEventsUntil([&] { return !shown.card->sheet() || !shown.card->sheet()->isVisible(); }));
}

TEST(CleanReviewSheet, TicksTotalsAndTheListsHandedOn)
{
    Review shown;
    CleanReviewSheet &sheet = *shown.sheet;
    EXPECT_EQ(sheet.warning(), "Some folders could not be read.");
    EXPECT_EQ(sheet.skipNote(), QString());
    // 3000 + 5000 + 1000 + 400 + 300 = 9700. The excluded npm folder counts among the 6 items but,
    // being unticked, adds neither to the 5 nor to the bytes.
    EXPECT_EQ(sheet.summary(), "5 of 6 items · " + QString::fromStdString(Format::bytes(9700)));
    // The excluded item opens unticked, so the note shows from the start.
    EXPECT_EQ(sheet.excludeNote(), "Unticked items are excluded from later cleans.");
    EXPECT_EQ(sheet.primaryButton()->text(), "Clean 5 Items (" + QString::fromStdString(Format::bytes(9700)) + ")");

    // A single group of several findings shows them directly; a group of one is a single line.
    EXPECT_EQ(sheet.model().line(sheet.model().rowOf("/home/ana/.local/state/a.log")).title, "~/.local/state/a.log");
    EXPECT_EQ(sheet.model().line(sheet.model().rowOf("/home/ana/.cache/pip")).title, "pip cache");
    EXPECT_EQ(sheet.model().rowOf("/home/ana/.npm/_logs"), -1) << "closed group";
    // The chevron opens the group without touching its ticks, which the steps below build on.
    shown.press("developer:npm cache", TickRow::Part::chevron);
    ASSERT_NE(sheet.model().rowOf("/home/ana/.npm/_logs"), -1);
    EXPECT_EQ(sheet.model().line(sheet.model().rowOf("/home/ana/.npm/old")).tag, "Excluded");

    // Unticks _logs. With _cacache still on and the excluded folder off, the group is mixed.
    shown.press("/home/ana/.npm/_logs");
    EXPECT_EQ(sheet.model().line(sheet.model().rowOf("developer:npm cache")).state, CleanReview::State::mixed);
    // A press on a mixed group ticks all of it, including the excluded folder. That is how
    // /home/ana/.npm/old gets into the clean and include lists below.
    shown.press("developer:npm cache");
    EXPECT_EQ(sheet.model().line(sheet.model().rowOf("developer:npm cache")).state, CleanReview::State::on);
    // Unticks the largest npm finding, so its category is mixed while pip and the other two npm
    // folders stay on.
    shown.press("/home/ana/.npm/_cacache");
    EXPECT_EQ(sheet.model().line(sheet.model().rowOf("developer")).state, CleanReview::State::mixed);
    sheet.apply();
    ASSERT_EQ(shown.handed.size(), 1u);
    // The list follows the sheet and not the order in which findings were loaded: npm (6200 bytes
    // in all) comes before pip (3000), and the logs (700) come last.
    EXPECT_EQ(shown.handed[0][0],
              (Paths { "/home/ana/.npm/_logs", "/home/ana/.npm/old", "/home/ana/.cache/pip",
                       "/home/ana/.local/state/a.log", "/home/ana/.local/state/b.log" }));
    // Holds what was unticked in this review and wasn't excluded before.
    EXPECT_EQ(shown.handed[0][1], Paths { "/home/ana/.npm/_cacache" });
    // An item that was excluded and is now ticked appears twice: in the clean list, and here so
    // that its exclusion is lifted.
    EXPECT_EQ(shown.handed[0][2], Paths { "/home/ana/.npm/old" });
    EXPECT_FALSE(sheet.isVisible());
}

TEST(CleanReviewSheet, CleanOnlyOneCategoryLeavesTheRestWithoutExcludingIt)
{
    // The scope's members are the categories to skip, the key of the single category to clean, and
    // the label that the note shows for it.
    Review shown({ {}, std::string("logs"), std::string("Logs") });
    CleanReviewSheet &sheet = *shown.sheet;
    EXPECT_EQ(sheet.skipNote(), "Only Logs this time. The rest stays, and isn’t excluded.");
    // Findings outside the chosen category still count in the 6, but just the two logs are ticked:
    // 400 + 300 = 700.
    EXPECT_EQ(sheet.summary(), "2 of 6 items · " + QString::fromStdString(Format::bytes(700)));
    EXPECT_EQ(sheet.excludeNote(), "Unticked items are excluded from later cleans.") << "the excluded npm item";
    // Unticks both logs. Nothing is left to clean, but two items are newly unticked, so the button
    // offers to exclude them instead of going dead.
    shown.press("logs");
    EXPECT_EQ(sheet.primaryButton()->text(), "Exclude 2 Items");
    // A job that is already running blocks the button, and finishing it must free the button again
    // before the sheet is applied.
    shown.jobs.tryStart(JobCenter::Job::Scan);
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());
    shown.jobs.finish(JobCenter::Job::Scan);
    sheet.apply();
    ASSERT_EQ(shown.handed.size(), 1u);
    EXPECT_TRUE(shown.handed[0][0].empty());
    // Only the two logs: the developer items were left out by the scope and not by the user, and
    // the excluded npm folder already is excluded.
    EXPECT_EQ(shown.handed[0][1], (Paths { "/home/ana/.local/state/a.log", "/home/ana/.local/state/b.log" }));

    // Without a single category the note names the skipped ones, with commas, an "and" before the
    // last, and a verb that agrees: "stay" for three, "stays" for one.
    EXPECT_EQ(CleanReviewSheet::skipNote({ "A", "B", "C" }, std::nullopt),
              "A, B and C stay this time, as picked in the tray panel.");
    EXPECT_EQ(CleanReviewSheet::skipNote({ "Logs" }, std::nullopt),
              "Logs stays this time, as picked in the tray panel.");
}

TEST(CleanReviewSheet, AFailedLoadOffersToTryAgain)
{
    ensureQtApplication<QApplication>();
    JobCenter jobs;
    int asked = 0;
    // The counter picks the answer: the first call, made while the sheet is constructed, fails;
    // the second, made by reload(), gives a list without findings.
    CleanReviewSheet sheet(
        jobs, {}, [&](auto done) { ++asked == 1 ? done(QueryFailure { "" }) : done(SafeFindings {}); }, {}, "/h");
    // Read without running events: the loader answered during construction, and a failure shows at
    // once.
    EXPECT_EQ(sheet.phase(), CleanReviewSheet::Phase::failed);
    EXPECT_EQ(sheet.message(), "The list couldn’t be loaded.");
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());
    sheet.reload();
    ASSERT_TRUE(runEventsUntil([&] { return sheet.phase() == CleanReviewSheet::Phase::loaded; }));
    // A loaded but empty list leaves the button without a count and disabled, and the summary
    // blank, so there is nothing to apply.
    EXPECT_EQ(sheet.primaryButton()->text(), "Clean");
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());
    EXPECT_EQ(sheet.summary(), QString());
}

TEST(CleanReviewSheet, KeysAndAssistiveTechnologiesOpenAndCloseAGroup)
{
    Review shown;
    CleanReviewSheet &sheet = *shown.sheet;
    TickListView *list = sheet.list();
    // Kept for the whole test. Opening the group adds lines below it, so its own row number
    // doesn't change.
    const int group = sheet.model().rowOf("developer:npm cache");
    list->setFocus();
    list->setCurrentIndex(sheet.model().index(group));
    // The list's accessible children are numbered like the model's rows, so the row also serves as
    // the child's index.
    QAccessibleInterface *line = QAccessible::queryAccessibleInterface(list)->child(group);
    ASSERT_NE(line, nullptr);
    // The count of 3 includes the excluded folder.
    EXPECT_TRUE(line->text(QAccessible::Name).startsWith("npm cache, 3 items"));
    EXPECT_TRUE(line->state().expandable);
    EXPECT_TRUE(line->state().collapsed);
    ASSERT_NE(line->actionInterface(), nullptr);
    EXPECT_TRUE(line->actionInterface()->actionNames().contains("Show npm cache"));
    EXPECT_EQ(line->actionInterface()->keyBindingsForAction("Show npm cache"), QStringList { "Right" });

    QTest::keyClick(list, Qt::Key_Right);
    ASSERT_TRUE(sheet.model().isExpanded("developer:npm cache"));
    // The same interface object is asked again after each step, so its state and action names must
    // come from the model at that moment.
    EXPECT_TRUE(line->state().expanded);
    EXPECT_TRUE(line->actionInterface()->actionNames().contains("Hide npm cache"));
    // Right on an open group, or on a finding, leaves things as they are.
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_TRUE(sheet.model().isExpanded("developer:npm cache"));
    // Left from one of its findings goes back to the group, a second Left closes it.
    list->setCurrentIndex(sheet.model().index(sheet.model().rowOf("/home/ana/.npm/_logs")));
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_EQ(list->currentIndex().row(), group);
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_FALSE(sheet.model().isExpanded("developer:npm cache"));
    EXPECT_EQ(sheet.model().rowOf("/home/ana/.npm/_logs"), -1);

    // The action opens it as the chevron does, and leaves the ticks alone.
    const auto state = sheet.model().line(group).state;
    // Run by its name, which has to be the current one: "Show" while the group is closed, "Hide"
    // while it is open.
    line->actionInterface()->doAction("Show npm cache");
    EXPECT_TRUE(sheet.model().isExpanded("developer:npm cache"));
    EXPECT_EQ(sheet.model().line(group).state, state);
    // Ticking stays on Space and on the toggle action: the mixed group ticks whole, then unticks.
    ASSERT_EQ(state, CleanReview::State::mixed) << "the excluded finding starts unticked";
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(sheet.model().line(group).state, CleanReview::State::on);
    line->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(sheet.model().line(group).state, CleanReview::State::off);
}

TEST(CleanReviewSheet, AFindingsMenuShowsItInFilesOrCopiesItsPath)
{
    Review shown;
    CleanReviewSheet &sheet = *shown.sheet;
    QStringList shownInFiles;
    // Records the path in place of opening a file manager.
    sheet.setShowInFiles([&](const QString &path) { shownInFiles << path; });
    // Headers and groups have no menu; a finding's line has the findings menu.
    EXPECT_EQ(sheet.menuFor(sheet.model().rowOf("developer")), nullptr);
    EXPECT_EQ(sheet.menuFor(sheet.model().rowOf("developer:npm cache")), nullptr);

    // A right click on pip's line opens it.
    TickListView *list = sheet.list();
    // visualRect() is in viewport coordinates, so the event goes to the viewport and carries this
    // point once as it is and once mapped to the screen.
    const QPoint at = list->visualRect(sheet.model().index(sheet.model().rowOf("/home/ana/.cache/pip"))).center();
    QStringList items;
    // Reads and closes the menu once it is up; never fires after the test when no menu came.
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        ASSERT_TRUE(runEventsUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions())
            items << action->text();
        menu->close();
    });
    // Must be started before the event is sent: the menu keeps sendEvent() from returning until it
    // is closed, so the reading has to happen from a timer inside that time.
    closer.start(0);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &click);
    EXPECT_EQ(items, (QStringList { "Show in Files", "Copy Path" }));

    const auto menu = sheet.menuFor(sheet.model().rowOf("/home/ana/.cache/pip"));
    ASSERT_NE(menu, nullptr);
    // The positions rely on the order checked above: Show in Files first, Copy Path second.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(shownInFiles, QStringList { "/home/ana/.cache/pip" });
    menu->actions().at(1)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "/home/ana/.cache/pip");
}

// A path with a right-to-left override shows escaped in the line's tooltip; its menu still copies it as it is.
TEST(CleanReviewSheet, APathWithHiddenCharactersShowsEscapedAndIsCopiedAsItIs)
{
    ensureQtApplication<QApplication>();
    // The escape puts the real override character, encoded as UTF-8, into the path.
    const std::string path = "/home/ana/.cache/\u202Epip";
    JobCenter jobs;
    const SafeFindings found { { finding(path, "developer", "pip cache", 3000) }, {} };
    CleanReviewSheet sheet(
        jobs, {}, [found](auto done) { done(found); }, [](Paths, Paths, Paths) {}, "/home/ana");
    sheet.show();
    ASSERT_TRUE(runEventsUntil([&] { return sheet.phase() == CleanReviewSheet::Phase::loaded; }));
    const auto &line = sheet.model().line(sheet.model().rowOf(path));
    EXPECT_TRUE(line.toolTip.startsWith(QStringLiteral("/home/ana/.cache/\\u202epip"))) << line.toolTip.toStdString();
    EXPECT_EQ(line.menuPath, QString::fromStdString(path));
}
