// The Search page over the scripted app model: which state the content shows, the messages and their
// ways out, the field (typing, clearing, the spinner, the focus), and how filters, presets and recent
// searches change the query.

#include "tests/Disk_Sorvik/files/SearchRig.h"
#include "tests/support/AccessibleAction.h"
#include "tests/support/TempDir.h"

#include "Disk_Sorvik/files/SearchField.h"
#include "Disk_Sorvik/files/SearchFilters.h"
#include "Disk_Sorvik/files/SearchStart.h"
#include "Disk_Sorvik/files/SearchStates.h"
#include "SorvikUI/controls/PullDownButton.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;
using State = SearchView::State;

namespace {

// Checks the search page from both ends: a test changes the query through the store or the page's
// own controls, then looks at the page's state, the stored query or the arguments the engine
// received. Scripted answers must be in place before the search that is to get them, and held
// searches are answered by hand. Two kinds of time are involved: settle() and searchFor() advance
// the rig's executor past the debounce, while focus, the spinner and zero timers need the real
// event loop through QTest's waits. Menus are read and triggered by their visible titles.
QAction *item(QToolButton *menu, const QString &title)
{
    for (QAction *action : menu->menu()->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Separators appear as a dash, so a comparison with the list checks the grouping of a menu as well
// as its order.
QStringList titles(QToolButton *menu)
{
    QStringList list;
    for (QAction *action : menu->menu()->actions())
        list << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return list;
}

// Starts from the fixture's full answer and empties only the hits and their total, which have to
// agree. The rest stays, and the count inside packages is what makes the page offer to show those
// hits.
json::Json noHits(std::uint64_t insidePackages)
{
    auto line = test::engineLine("search.json");
    line["results"]["items"] = json::Json::array();
    line["results"]["total"] = { { "count", 0 }, { "allocated_bytes", 0 } };
    line["results"]["inside_packages"] = insidePackages;
    return line;
}

} // namespace

TEST(SearchPage, ContentFollowsTheEngineTheScanAndTheSearch)
{
    test::SearchRig rig;
    SearchView &page = rig.page();
    EXPECT_EQ(page.state(), State::ofOwn(SearchView::Area::start));
    EXPECT_TRUE(page.field()->isVisible());

    // The packages switch or the order alone is no search.
    SearchQuery packagesOnly;
    packagesOnly.insidePackages = true;
    // A baseline for the comparison below. searchFor() lets the debounce pass, so an unchanged
    // count means that no search was sent, not that one is still waiting.
    const auto before = rig.engine.count("search");
    rig.searchFor(packagesOnly);
    EXPECT_EQ(page.state(), State::ofOwn(SearchView::Area::start));
    EXPECT_EQ(rig.engine.count("search"), before);

    rig.searchFor(SearchQuery::withText("receipt"));
    EXPECT_EQ(page.state(), State::ofOwn(SearchView::Area::results));
    EXPECT_EQ(page.table()->model()->rowCount(), 3);

    // A stopped engine keeps the field and shows why, with a way to start it again.
    rig.engine.failNextStart(EngineError::launchFailed("no engine"));
    // The failing start is scripted before the crash, so that a start attempted after it fails too
    // and the page ends up stopped rather than back at its results.
    rig.engine.crash(7);
    rig.run();
    ASSERT_EQ(page.state().kind, PageKind::engineStopped);
    EXPECT_TRUE(page.field()->isVisible());
    EXPECT_NE(page.message()->findChild<QPushButton *>(QStringLiteral("overview.engineStopped.restart")), nullptr);
}

TEST(SearchPage, WithoutAReportThePageOffersAScan)
{
    // SearchRig would begin with a finished scan, so this test uses the plain AppRig and has to
    // create the application itself before the first widget.
    test::ensureQtApplication<QApplication>();
    test::AppRig rig;
    // Declared after the rig, so the page is destroyed before the models it was given.
    SearchView page({ rig.model.scan(), rig.model.engine(), rig.model.jobs(), rig.model.search(), rig.model.cleanup(),
                      rig.model.navigation(), rig.model.overview(), rig.clock },
                    "/home/ann", {});
    EXPECT_EQ(page.state().kind, PageKind::loading) << "a spinner until the saved scan was asked for";
    // The engine answers the request for the saved report with "not_found", which turns loading
    // into noScan.
    rig.engine.script("report", test::ScriptedEngine::line("report", "not_found"));
    rig.model.engine().start();
    rig.model.scan().loadSaved();
    rig.run();
    EXPECT_EQ(page.state().kind, PageKind::noScan);
    // This page is never shown, so isVisible() would be false for everything in it. isVisibleTo()
    // tells whether the field would appear if the page did.
    EXPECT_FALSE(page.field()->isVisibleTo(&page));
    EXPECT_EQ(search::messageTitle(page.message())->text(), QStringLiteral("Scan to search your files."));
    auto *scan = page.message()->findChild<QPushButton *>(QStringLiteral("search.scan"));
    ASSERT_TRUE(scan);
    EXPECT_TRUE(scan->isEnabled());
    scan->click();
    rig.run();
    // The scan request has no answer yet, which keeps the page in this state until the test fails
    // it below.
    EXPECT_EQ(page.state().kind, PageKind::scanning);
    EXPECT_EQ(rig.engine.count("scan"), 1u);

    rig.engine.finish(rig.engine.last("scan"), "failed", "The disk went away.");
    rig.run();
    EXPECT_EQ(page.state().kind, PageKind::scanFailed);
    EXPECT_EQ(search::messageText(page.message())->text(), QStringLiteral("The disk went away."));
    EXPECT_TRUE(search::messageText(page.message())->isVisibleTo(&page)) << "the reason is shown, not only set";
}

TEST(SearchPage, MessagesForFailuresAndNoMatchesOfferTheirWaysOut)
{
    test::SearchRig rig;
    SearchView &page = rig.page();

    // A folder outside the scan fails; "Search Everywhere" drops only the location.
    auto notScanned = test::ScriptedEngine::line("search", "not_found");
    // The code picks the text: the page shows its own sentence for "path_not_scanned" and not the
    // engine's message "not in the scan".
    notScanned["errors"].push_back({ { "code", "path_not_scanned" }, { "message", "not in the scan" } });
    rig.engine.scriptOnce("search", notScanned);
    SearchQuery elsewhere = SearchQuery::withText("holiday");
    elsewhere.location = SearchQuery::Location::at("/srv/media");
    // A second filter beside the location, so that a button resetting more than the location would
    // be noticed.
    elsewhere.size = SearchQuery::Size::over10MB;
    rig.searchFor(elsewhere);
    ASSERT_EQ(page.state(), State::ofOwn(SearchView::Area::failure));
    EXPECT_EQ(search::messageTitle(page.message())->text(), QStringLiteral("Search Failed"));
    EXPECT_EQ(search::messageText(page.message())->text(), QStringLiteral("That folder isn’t in this scan."));
    ASSERT_FALSE(page.searchEverywhere()->isHidden());
    page.searchEverywhere()->click();
    SearchQuery everywhere = elsewhere;
    everywhere.location = SearchQuery::Location::everywhere();
    // Read without settling, because the click changes the stored query at once and only the
    // search waits for the debounce.
    EXPECT_EQ(rig.search().query(), everywhere);

    struct Case
    {
        const char *what;
        SearchQuery query;
        // What the scripted answer reports as matches inside packages, not what the query asks
        // for.
        std::uint64_t insidePackages;
        QString title;
        bool clearFilters;
        bool showPackages;
    };
    SearchQuery filtersOnly;
    filtersOnly.kind = SearchQuery::Kind::folders();
    SearchQuery sorted = SearchQuery::withText("tax receipts");
    sorted.sort = SearchQuery::Sort::name;
    sorted.insidePackages = true;
    // Clear Filters is expected only in the first row: the order and the packages switch of the
    // last row do not count as filters. The offer to look inside packages needs a count above 0
    // and a query that does not look there yet, so 0 gives no button, 3 gives one, and 3 with the
    // switch on gives none. The second row also shows that the title trims the words and collapses
    // the spaces between them.
    const Case cases[] = {
        { "filters alone", filtersOnly, 0, QStringLiteral("No matches."), true, false },
        { "words, nothing inside packages", SearchQuery::withText("  tax   receipts "), 0,
          QStringLiteral("No matches for “tax receipts”."), false, false },
        { "words, some inside packages", SearchQuery::withText("tax"), 3, QStringLiteral("No matches for “tax”."),
          false, true },
        { "already inside packages, sorted", sorted, 3, QStringLiteral("No matches for “tax receipts”."), false,
          false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs its own empty answer, since this one serves a single search and the rig's
        // standing script returns three hits.
        rig.engine.scriptOnce("search", noHits(c.insidePackages));
        rig.searchFor(c.query);
        ASSERT_EQ(page.state(), State::ofOwn(SearchView::Area::noMatches));
        EXPECT_EQ(search::messageTitle(page.message())->text(), c.title);
        EXPECT_TRUE(
            search::messageText(page.message())->text().startsWith(QStringLiteral("Searched 1.5 million items")));
        EXPECT_EQ(!page.clearFilters()->isHidden(), c.clearFilters);
        EXPECT_EQ(!page.showInsidePackages()->isHidden(), c.showPackages);
    }

    rig.engine.scriptOnce("search", noHits(3));
    rig.searchFor(SearchQuery::withText("tax"));
    // The 3 comes from the scripted answer, which found no hits outside packages.
    EXPECT_EQ(page.showInsidePackages()->text(), QStringLiteral("Show 3 inside apps and packages"));
    page.showInsidePackages()->click();
    EXPECT_TRUE(rig.search().query().insidePackages);

    SearchQuery filtered = SearchQuery::withText("tax");
    filtered.size = SearchQuery::Size::over1GB;
    // Clearing resets the order too, although an order together with the packages switch did not
    // bring up the button in the last row above.
    filtered.sort = SearchQuery::Sort::size;
    rig.engine.scriptOnce("search", noHits(0));
    rig.searchFor(filtered);
    page.clearFilters()->click();
    EXPECT_EQ(rig.search().query(), SearchQuery::withText("tax")) << "words kept, every filter and the order reset";
}

TEST(SearchPage, TypingSearchesAndTheClearButtonKeepsTheFilters)
{
    test::SearchRig rig;
    SearchView &page = rig.page();
    QLineEdit *edit = page.field()->edit();
    EXPECT_TRUE(page.field()->clearButton()->isHidden());

    QTest::keyClicks(edit, QStringLiteral("rec"));
    rig.settle();
    EXPECT_EQ(rig.search().query(), SearchQuery::withText("rec"));
    // The words are the argument directly after the command name.
    EXPECT_EQ(rig.engine.last("search").args.at(1), "rec");
    EXPECT_FALSE(page.field()->clearButton()->isHidden());

    // Built on the current query, so that words and a filter are both set when the clear button is
    // pressed.
    SearchQuery filtered = rig.search().query();
    filtered.kind = SearchQuery::Kind::files(FileKind::images);
    rig.search().setQuery(filtered);
    page.field()->clearButton()->click();
    SearchQuery cleared;
    cleared.kind = SearchQuery::Kind::files(FileKind::images);
    EXPECT_EQ(rig.search().query(), cleared);
    EXPECT_EQ(edit->text(), QString());
    EXPECT_TRUE(page.field()->clearButton()->isHidden());

    // Spaces alone: the clear button shows, the start view stays.
    QTest::keyClicks(edit, QStringLiteral("  "));
    // The images filter is still in the query and would count as a search by itself, so the whole
    // query is replaced with the two spaces.
    rig.search().setQuery(SearchQuery::withText("  "));
    EXPECT_FALSE(page.field()->clearButton()->isHidden());
    EXPECT_EQ(page.state(), State::ofOwn(SearchView::Area::start));
}

TEST(SearchPage, TheSpinnerShowsOnlyForASearchLongerThanAMoment)
{
    test::SearchRig rig;
    SearchView &page = rig.page();
    // Searches now stay unanswered until the test answers them, including the second one further
    // down.
    rig.engine.hold("search");
    rig.searchFor(SearchQuery::withText("slow"));
    ASSERT_TRUE(rig.search().isSearching());
    // The store is already searching, but the spinner waits for its own delay. That delay runs in
    // real time, so the executor cannot advance it and the next line has to wait.
    EXPECT_FALSE(page.field()->showsSpinner());
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.field()->showsSpinner(); }, 5000));

    rig.engine.answer(rig.engine.last("search"), test::engineLine("search.json"));
    rig.run();
    EXPECT_FALSE(page.field()->showsSpinner()) << "hidden as soon as the answer is in";

    // An answer within the moment never shows it.
    rig.searchFor(SearchQuery::withText("quick"));
    rig.engine.answer(rig.engine.last("search"), test::engineLine("search.json"));
    rig.run();
    // Waits 200 ms beyond the delay, so a spinner timer that the quick answer failed to stop would
    // have fired by now.
    QTest::qWait(SearchField::kSpinnerDelayMs + 200);
    EXPECT_FALSE(page.field()->showsSpinner());
}

TEST(SearchPage, TheFieldTakesTheFocusWhenShownAndWhenAskedAgain)
{
    test::SearchRig rig;
    SearchView &page = rig.page();
    // A widget has the keyboard focus only while its window is the active one, so without this
    // hasFocus() could stay false.
    QApplication::setActiveWindow(&page);
    QLineEdit *edit = page.field()->edit();
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 5000));

    // The focus has to leave the field first, or the second request would prove nothing.
    page.table()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->hasFocus(); }, 5000));
    // The request is a number that goes up, so asking again is a change even while the page is
    // already on screen.
    rig.model.navigation().setSearchFocus(rig.model.navigation().searchFocus() + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 5000));
}

// The page comes on screen beside a list (the sidebar) that holds the keyboard: reached by the keyboard,
// the list keeps it, so the next arrow key moves on through the list rather than typing into the field.
TEST(SearchPage, ComingOnScreenItLeavesTheKeyboardInAListTheKeyboardWalks)
{
    test::SearchRig rig;
    // Both ways of reaching the list end with the list focused. Only how the focus got there
    // differs, and that decides whether the page may take it.
    for (const bool byKeyboard : { true, false }) {
        SCOPED_TRACE(byKeyboard ? "list reached by Tab" : "list clicked");
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *list = new QListView(&window);
        QStringListModel pages({ "Search", "Overview" });
        list->setModel(&pages);
        row->addWidget(list);
        window.resize(1100, 600);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        if (byKeyboard)
            QTest::keyClick(&window, Qt::Key_Tab);
        else
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(pages.index(0)).center());
        // Must hold before the page exists, because the page settles the question of focus when it
        // comes on screen.
        ASSERT_TRUE(list->hasFocus());

        // Built directly rather than through rig.page(), which would give it a window of its own.
        // Here the window owns it, and each pass gets a new one.
        auto *page = new SearchView(rig.stores(), "/home/ann", {}, &window);
        // A layout shows a child added to a visible window only from the event loop, so the page
        // is not on screen yet when this returns.
        row->addWidget(page, 1);
        QLineEdit *edit = page->field()->edit();
        if (!byKeyboard) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 5000));
            // The focus arriving in the field settles this pass. The steps below serve the other
            // one, where something must not happen and so cannot simply be waited for.
            continue;
        }
        // Whatever the page asks for once shown has been done when a later zero timer fires.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, 5000));
        bool settled = false;
        // The inner timer is queued only when the outer one fires, so it comes after a zero timer
        // the page may have queued in the meantime.
        QTimer::singleShot(0, &window, [&] { QTimer::singleShot(0, &window, [&] { settled = true; }); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }, 5000));
        EXPECT_TRUE(list->hasFocus());
        EXPECT_FALSE(edit->hasFocus());
    }
}

TEST(SearchPage, FilterMenusChangeTheQueryAndShowTheirValue)
{
    test::SearchRig rig;
    SearchView &page = rig.page();
    SearchFilters &filters = *page.filters();
    EXPECT_EQ(titles(filters.kindMenu()),
              (QStringList { "Any kind", "Folders", "—", "Video", "Audio", "Images", "Documents", "Archives",
                             "Disk images and installers", "Code and build files", "Apps", "App data", "Other" }));
    EXPECT_EQ(titles(filters.sizeMenu()),
              (QStringList { "Any size", "Over 10 MB", "Over 100 MB", "Over 1 GB", "Over 10 GB" }));
    EXPECT_EQ(titles(filters.modifiedMenu()),
              (QStringList { "Any time", "Today", "Last 7 days", "Last 30 days", "—", "Not in 6 months",
                             "Not in a year", "Not in 2 years" }));
    EXPECT_EQ(
        titles(filters.locationMenu()),
        (QStringList { "Everywhere scanned", "Home", "Desktop", "Documents", "Downloads", "—", "Choose Folder…" }));

    // The five changes follow each other without settling, so they all fall into one debounce and
    // the engine gets one search carrying all of them.
    item(filters.kindMenu(), QStringLiteral("Code and build files"))->trigger();
    item(filters.sizeMenu(), QStringLiteral("Over 1 GB"))->trigger();
    item(filters.modifiedMenu(), QStringLiteral("Not in 6 months"))->trigger();
    item(filters.locationMenu(), QStringLiteral("Downloads"))->trigger();
    EXPECT_EQ(test::doFirstAction(filters.packages()), QStringLiteral("Toggle")) << "as a screen reader ticks it";
    SearchQuery expected;
    expected.kind = SearchQuery::Kind::files(FileKind::code);
    expected.size = SearchQuery::Size::over1GB;
    expected.modified = SearchQuery::Modified::notIn6Months;
    expected.location = SearchQuery::Location::named(SearchQuery::Location::Case::downloads);
    expected.insidePackages = true;
    EXPECT_EQ(rig.search().query(), expected);
    EXPECT_EQ(filters.kindMenu()->text(), QStringLiteral("Code and build files"));
    EXPECT_EQ(filters.modifiedMenu()->text(), QStringLiteral("Not in 6 months"));
    // The button's text alone does not tell a chosen value from the default; this property marks
    // it.
    EXPECT_TRUE(filters.sizeMenu()->property("awayFromDefault").toBool());
    rig.settle();
    // The query has no words, so the options follow the command name directly. "Over 1 GB" becomes
    // 1000000000, in decimal units, and Downloads is resolved below the store's home folder. The
    // arguments of the scan's scope come last, added by withScope().
    EXPECT_EQ(
        rig.engine.last("search").args,
        test::withScope({ "search", "--kind", "code", "--min-size", "1000000000", "--not-modified", "182", "--under",
                          rig.search().home() + "/Downloads", "--inside-packages", "--limit", "500", "--no-save" },
                        rig.model.scan().scope()))
        << "one search for the five changes";

    // The value already chosen changes nothing and searches nothing.
    const auto searches = rig.engine.count("search");
    // The query would stay equal, so even after the debounce the count must not move.
    item(filters.sizeMenu(), QStringLiteral("Over 1 GB"))->trigger();
    rig.settle();
    EXPECT_EQ(rig.engine.count("search"), searches);

    // A chosen folder is named in blue and gets its own item until another location is chosen.
    test::TempDir folder;
    const std::string media = (folder.path() / "media").string();
    std::filesystem::create_directory(media);
    // The dialog is returned while still open, which lets the test act as the user.
    QFileDialog *dialog = filters.chooseFolder();
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Search Here"));
    // Emitting the signal stands in for picking the folder, without steering the dialog through
    // the file system. Closing it afterwards must leave the choice in place.
    emit dialog->fileSelected(QString::fromStdString(media));
    dialog->close();
    EXPECT_EQ(rig.search().query().location, SearchQuery::Location::at(media));
    // The button shows only the last part of the path, while the query keeps the whole path.
    EXPECT_EQ(filters.locationMenu()->text(), QStringLiteral("media"));
    EXPECT_TRUE(filters.locationMenu()->property("awayFromDefault").toBool());
    // Everywhere and the four named places take positions 0 to 4, so the folder's own item is at 5
    // and the separator moves from there to 6.
    EXPECT_EQ(titles(filters.locationMenu()).mid(5, 2), (QStringList { "media", "—" }));
    item(filters.locationMenu(), QStringLiteral("Everywhere scanned"))->trigger();
    EXPECT_FALSE(filters.locationMenu()->property("awayFromDefault").toBool());
    // The item lasts only as long as its folder is the chosen location.
    EXPECT_FALSE(titles(filters.locationMenu()).contains(QStringLiteral("media")));

    // Cancelling the chooser changes nothing.
    const SearchQuery kept = rig.search().query();
    filters.chooseFolder()->reject();
    EXPECT_EQ(rig.search().query(), kept);
}

TEST(SearchPage, PresetsAndRecentSearchesReplaceTheWholeQuery)
{
    test::SearchRig rig;
    SearchView &page = rig.page();
    SearchStart &start = *page.start();
    // Asserted rather than expected, because the test goes on to index buttons 1 and 3.
    ASSERT_EQ(start.presetButtons().size(), 4u);
    EXPECT_TRUE(start.recentBlock()->isHidden());

    SearchQuery filtered = SearchQuery::withText("old");
    // The preset below sets words and a kind but no location, so a preset that merged into the
    // query would leave Desktop behind and fail the comparison.
    filtered.location = SearchQuery::Location::named(SearchQuery::Location::Case::desktop);
    rig.search().setQuery(filtered);
    start.presetButtons()[1]->click();
    SearchQuery nodeModules = SearchQuery::withText("node_modules");
    nodeModules.kind = SearchQuery::Kind::folders();
    EXPECT_EQ(rig.search().query(), nodeModules);
    EXPECT_EQ(page.field()->edit()->text(), QStringLiteral("node_modules"));

    start.presetButtons()[3]->click();
    SearchQuery old;
    old.size = SearchQuery::Size::over1GB;
    old.modified = SearchQuery::Modified::notIn2Years;
    EXPECT_EQ(rig.search().query(), old);
    EXPECT_EQ(page.field()->edit()->text(), QString()) << "a preset without words empties the field";

    // The empty query undoes the preset, so the click on a recent row below has to bring back both
    // of its filters.
    rig.search().setQuery({});
    rig.search().addRecent(old);
    // Added last but expected in row 0, since the newest search comes first.
    rig.search().addRecent(SearchQuery::withText("invoice"));
    ASSERT_FALSE(start.recentBlock()->isHidden());
    const auto rows = start.recentRows();
    ASSERT_EQ(rows.size(), 2u);
    // A search without filters is read out with "Anywhere" after its words; one without words is
    // named by its filters alone, joined by a dot.
    EXPECT_EQ(rows[0]->accessibleName(), QStringLiteral("invoice Anywhere"));
    EXPECT_EQ(rows[1]->accessibleName(), QStringLiteral("Over 1 GB \u00B7 Not in 2 years"));
    rows[1]->click();
    EXPECT_EQ(rig.search().query(), old);
}
