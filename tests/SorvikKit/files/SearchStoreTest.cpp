// The search store against a scripted engine on a manual clock: the debounce, superseded answers,
// failures, recent searches in the preferences, ticks and selection, the scan on show, and deleting the
// ticked hits through the cleanup store.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/SorvikKit/SavedAnswers.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScriptedEngine.h"
#include "tests/support/TempDir.h"

#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/files/SearchStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/records/SelectionFile.h"
#include "shared/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;
using Args = std::vector<std::string>;

namespace {

// The receipt is the fixture's first hit and the app folder its second, so hitsWithout(0) drops
// the receipt and leaves the app folder at index 0. Tests that edit an item after hitsWithout(0)
// depend on that order.
const std::string kReceipt = "/home/ann/Documents/Taxes/receipt-2024.pdf";
const std::string kApp = "/home/ann/Projects/receipt-app";
// The literal is split after the escape because a hex escape takes in every hex digit that
// follows, and the e of "eipts" is one. The three escaped bytes are U+FFFD in UTF-8, the character
// that replaces bytes which could not be decoded.
const std::string kLossy = "/home/ann/Documents/Re\xEF\xBF\xBD"
                           "eipts.odt"; // lossy, not selectable

// The saved scan report with its start time set to 1, which makes it a different scan from the one
// show() uses by default. WarmUpOncePerReport needs two reports that the store tells apart.
ScanReport otherReport()
{
    return json::decode<ScanReport>(test::with(test::engineLine("scan-report.json"), "/started_at_unix_ms", 1));
}

// Returned by value, so a test can edit its answer without touching what another test gets.
json::Json hits()
{
    return test::engineLine("search.json");
}

// The fixture's answer without the hit at index.
json::Json hitsWithout(std::size_t index)
{
    // Only the item goes; results.total still counts it. The tests that use this look at the items
    // and never at the total.
    auto line = hits();
    line["results"]["items"].erase(index);
    return line;
}

// The whole argument list the store should send, compared exactly, so the order counts.
// searchArgs({ "rec" }) gives search rec --limit 500 --no-save --scope drive. With save set,
// --no-save is left out, which is how the search before a deletion differs from one made by
// typing.
Args searchArgs(Args words, bool save = false)
{
    Args args { "search" };
    args.insert(args.end(), words.begin(), words.end());
    args.insert(args.end(), { "--limit", "500" });
    if (!save)
        args.push_back("--no-save");
    args.insert(args.end(), { "--scope", "drive" });
    return args;
}

// An answer that ends in the given status. Without an error nothing is added to its list, and the
// store then has no message to show and falls back to its own general sentence.
json::Json failedWith(const std::string &status, std::optional<std::pair<std::string, std::string>> error)
{
    auto line = test::ScriptedEngine::line("search", status);
    if (error)
        line["errors"].push_back({ { "code", error->first }, { "message", error->second } });
    return line;
}

// The members are public because the cases in ADeletionThatCannotStartKeepsTheTicks reach them
// through a SearchStoreTest reference, which a derived test class could not do with protected
// members.
class SearchStoreTest : public ::testing::Test
{
public:
    // Runs what is due without moving the time, so a debounce still pending stays pending. Tests
    // that need a timer to fire call executor.advance() instead.
    void run() { executor.runUntilIdle(); }

    // The page's task with a report on show.
    void show(const std::optional<ScanReport> &report = test::driveReport())
    {
        // The drive scope is the one searchArgs() expects. While the query is empty this sends no
        // request, so the first request a test sees is its own.
        store.prepare(report, ScanScope::drive());
        run();
    }

    // Typed and left alone past the debounce.
    void type(const std::string &text)
    {
        // Leaves the search sent but unanswered, which lets a test choose the answer or type
        // something newer first.
        store.setQuery(SearchQuery::withText(text));
        executor.advance(SearchStore::kDebounce);
    }

    // Typed, searched and answered with the fixture.
    void searchAnswered(const std::string &text, json::Json answer = hits())
    {
        // Answers the newest search request, so the text has to be one that makes the store send a
        // new search.
        type(text);
        engine.answer(engine.last("search"), std::move(answer));
        run();
    }

    // The order of the members matters: each is built from ones declared above it, and they are
    // destroyed in reverse, so the store goes first and the executor last.
    test::ManualExecutor executor;
    test::ScriptedEngine engine { executor };
    test::FakeClock clock;
    MemorySettingsStore settings;
    // Given to the scan store so that a test can occupy it with another job and keep a deletion
    // from starting.
    JobCenter jobs;
    ScanStore scan { engine.client(), settings, executor, clock, &jobs };
    test::TempDir lists;
    CleanupStore cleanup { engine.client(), scan, executor, lists.path() };
    // The last argument is the home folder that named locations start from: documents becomes
    // /home/ann/Documents in the engine's arguments.
    SearchStore store { engine.client(), cleanup, settings, executor, "/home/ann" };
};

} // namespace

TEST_F(SearchStoreTest, TypingFastSendsOneSearchForTheLastText)
{
    // The query is set at 0, 50 and 100 ms and the loop ends at 150 ms. That is just 50 ms after
    // the last change, so a debounce counted from the first one would show up here as an early
    // search.
    show();
    for (const char *text : { "r", "re", "rec" }) {
        store.setQuery(SearchQuery::withText(text));
        executor.advance(50ms);
    }
    EXPECT_EQ(engine.count("search"), 0u) << "nothing before the debounce has passed since the last keystroke";
    executor.advance(100ms);
    ASSERT_EQ(engine.count("search"), 1u);
    EXPECT_EQ(engine.last("search").args, searchArgs({ "rec" }));
    EXPECT_TRUE(store.isSearching());

    // The timers of "r" and "re" must be gone and not merely late, so a long wait may add no
    // search.
    executor.advance(10s);
    EXPECT_EQ(engine.count("search"), 1u);
}

TEST_F(SearchStoreTest, SupersededAnswersAreDropped)
{
    show();
    type("receipt");
    // Copied before the next search goes out, because engine.last() would return the newer request
    // from then on.
    const auto first = engine.last("search");
    type("receipts");
    const auto second = engine.last("search");
    ASSERT_NE(first.id, second.id);
    // The first request of all is the older search, since show() sent nothing.
    EXPECT_TRUE(engine.requests().front().cancelled) << "the engine is asked to stop the older search";

    // The late answer is a failure, so the test covers both ways it could leak into the store: as
    // hits and as an error message.
    engine.answer(first, failedWith("failed", std::pair { "bad", "Too late to matter." }));
    run();
    EXPECT_FALSE(store.results());
    EXPECT_FALSE(store.failure());
    EXPECT_FALSE(store.resultsQuery());
    EXPECT_TRUE(store.isSearching()) << "the newer search is still out";

    // Two hits instead of three, so the count shows that the results came from this answer.
    engine.answer(second, hitsWithout(0));
    run();
    ASSERT_TRUE(store.results());
    EXPECT_EQ(store.results()->items.size(), 2u);
    EXPECT_EQ(store.resultsQuery(), SearchQuery::withText("receipts"));
    EXPECT_FALSE(store.isSearching());
}

TEST_F(SearchStoreTest, AnAnswerArrivingWhileTheNextSearchWaitsForItsDebounceIsDropped)
{
    show();
    type("receipt");
    const auto first = engine.last("search");
    // The older search is given up as soon as the query changes, not when the next one is sent.
    // Its answer therefore arrives with no search out, and must not show hits for words that have
    // been replaced.
    store.setQuery(SearchQuery::withText("receipts"));
    engine.answer(first, hits());
    run();
    EXPECT_FALSE(store.results());
    EXPECT_FALSE(store.isSearching()) << "no search is out until the debounce ends";
    executor.advance(SearchStore::kDebounce);
    EXPECT_TRUE(store.isSearching());
    EXPECT_EQ(engine.count("search"), 2u);
}

TEST_F(SearchStoreTest, FailuresOfASearch)
{
    // One way for a second search to go wrong after a first one gave hits. When the engine answers
    // with a failed status the old hits and their ticks go; when it gives no usable answer,
    // because of a timeout, a stop, a cancellation or a line that does not decode, they stay.
    struct Case
    {
        const char *what;
        std::function<void(test::ScriptedEngine &, const test::ScriptedEngine::Request &)> answer;
        // No value means that no failure is shown, except in the undecodable case, where the loop
        // asks just for some text that isn't empty.
        std::optional<std::string> failure;
        bool keepsHits; // and the answered query
    };
    const Case cases[] = {
        { "folder not scanned",
          [](auto &e, auto &r) {
              // The store has its own sentence for this error code, so the engine's message with
              // the path in it does not appear.
              e.answer(r,
                       failedWith("not_found", std::pair { "path_not_scanned", "/srv is not a folder of the scan." }));
          },
          "That folder isn’t in this scan.", false },
        { "failed with an error",
          [](auto &e, auto &r) {
              e.answer(r, failedWith("failed", std::pair { "bad", "The saved scan is damaged." }));
          },
          "The saved scan is damaged.", false },
        { "failed without an error", [](auto &e, auto &r) { e.answer(r, failedWith("failed", std::nullopt)); },
          "The engine couldn’t answer search.", false },
        { "partial", [](auto &e, auto &r) { e.answer(r, failedWith("partial", std::nullopt)); },
          "The engine couldn’t answer search.", false },
        { "timed out", [](auto &, auto &) {}, "The engine did not answer search in time.", true },
        { "engine stopped", [](auto &e, auto &) { e.crash(3); }, "The engine stopped (exit 3).", true },
        { "undecodable", [](auto &e, auto &r) { e.answer(r, test::without(hits(), "/results/total")); }, std::nullopt,
          true },
        { "cancelled", [](auto &e, auto &r) { e.finish(r, "cancelled"); }, std::nullopt, true },
    };
    // Every case gets its own executor, engine and stores, which hide the fixture's members of the
    // same names. A stopped engine or a leftover tick would otherwise carry over into the next
    // case. From the fixture only the lists folder is used.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::ManualExecutor executor;
        test::ScriptedEngine engine { executor };
        test::FakeClock clock;
        MemorySettingsStore settings;
        ScanStore scan { engine.client(), settings, executor, clock };
        CleanupStore cleanup { engine.client(), scan, executor, lists.path() };
        SearchStore store { engine.client(), cleanup, settings, executor, "/home/ann" };
        store.prepare(test::driveReport(), ScanScope::drive());
        store.setQuery(SearchQuery::withText("receipt"));
        executor.advance(SearchStore::kDebounce);
        engine.answer(engine.last("search"), hits());
        executor.runUntilIdle();
        // A tick and a selection on different hits, so that the checks below can tell the fate of
        // one from the other.
        store.toggle(kReceipt);
        store.setSelection(kApp);

        store.setQuery(SearchQuery::withText("receipts"));
        executor.advance(SearchStore::kDebounce);
        c.answer(engine, engine.last("search"));
        // Has to come after the case's answer. It makes the unanswered search run out of time, and
        // for the other cases it runs the queued work and shows that the old timeout does nothing
        // more.
        executor.advance(SearchStore::kTimeout);

        EXPECT_FALSE(store.isSearching());
        if (std::string(c.what) == "undecodable")
            EXPECT_TRUE(store.failure() && !store.failure()->empty());
        else
            EXPECT_EQ(store.failure(), c.failure);
        EXPECT_EQ(bool(store.results()), c.keepsHits);
        // A failed answer still counts as the answer to "receipts", although there are no results;
        // otherwise the hits on show still belong to "receipt".
        EXPECT_EQ(store.resultsQuery(), SearchQuery::withText(c.keepsHits ? "receipt" : "receipts"));
        EXPECT_EQ(store.checked().empty(), !c.keepsHits);
        EXPECT_EQ(store.selection(), kApp) << "a failure never moves the selection";
    }
}

TEST_F(SearchStoreTest, AnEmptyAnswerIsAnAnswer)
{
    show();
    auto none = hits();
    // An empty list must give results without items, not missing results. The query is kept with
    // them, which lets "nothing found" be told from "not answered yet".
    none["results"]["items"] = json::Json::array();
    none["results"]["total"] = { { "count", 0 }, { "allocated_bytes", 0 } };
    searchAnswered("nothing-like-this", none);
    ASSERT_TRUE(store.results());
    EXPECT_TRUE(store.results()->items.empty());
    EXPECT_EQ(store.resultsQuery(), SearchQuery::withText("nothing-like-this"));
    EXPECT_FALSE(store.failure());
}

TEST_F(SearchStoreTest, ANewAnswerKeepsOnlyTicksOfDeletableHitsAndAListedSelection)
{
    show();
    searchAnswered("receipt");
    // The toggle is ignored without an error, both for a hit that is not selectable and for a path
    // that is not among the hits.
    store.toggle(kLossy);
    EXPECT_TRUE(store.checked().empty()) << "a lossy hit the engine would not delete cannot be ticked";
    store.toggle("/not/a/hit");
    EXPECT_TRUE(store.checked().empty());
    store.toggle(kReceipt);
    store.toggle(kApp);
    store.setSelection(kReceipt);
    // The sizes of the two ticked hits in the fixture: 245,760 + 58,720,256 = 58,966,016 bytes.
    EXPECT_EQ(store.checkedBytes(), 245'760u + 58'720'256u);
    EXPECT_EQ(store.checkedItems().front().path.display, kReceipt) << "in result order";

    // The receipt has gone; the app folder can no longer be deleted.
    auto next = hitsWithout(0);
    // Index 0 is the app folder now that the receipt is out. The two ticks are thus lost for
    // different reasons, one hit being absent and the other no longer selectable, while the
    // selection goes because its hit is not listed.
    next["results"]["items"][0]["selectable"] = false;
    searchAnswered("receipts", next);
    EXPECT_TRUE(store.checked().empty());
    EXPECT_FALSE(store.selection());

    // Both hits are back and deletable, but the dropped ticks do not return with them: toggling
    // the app folder twice leaves nothing ticked, the receipt included.
    searchAnswered("receipt");
    store.toggle(kApp);
    store.toggle(kApp);
    EXPECT_TRUE(store.checked().empty()) << "a second toggle unticks";
}

TEST_F(SearchStoreTest, TheScanOnShowDecidesWhetherAndWhereToSearch)
{
    // Words typed before any report wait for one.
    store.setQuery(SearchQuery::withText("receipt"));
    // Far longer than the debounce, so the search is held back by the missing report and not by
    // the timer.
    executor.advance(1s);
    EXPECT_EQ(engine.count("search"), 0u);

    bool prepared = false;
    store.prepare(test::driveReport(), ScanScope::forFolder("/home/ann"), [&] { prepared = true; });
    run();
    ASSERT_EQ(engine.count("search"), 1u) << "a report searches at once, without the debounce";
    // A folder scope is sent as --path with the folder, in the place where the drive scope has
    // --scope drive.
    EXPECT_EQ(engine.last("search").args,
              (Args { "search", "receipt", "--limit", "500", "--no-save", "--path", "/home/ann" }));
    EXPECT_FALSE(prepared) << "prepare ends with its search";
    engine.answer(engine.last("search"), hits());
    run();
    EXPECT_TRUE(prepared);
    store.toggle(kReceipt);
    store.setSelection(kReceipt);

    // The scan going away clears everything.
    store.prepare(std::nullopt, ScanScope::drive());
    // Checked without run(), so the clearing has to happen inside prepare() itself.
    EXPECT_FALSE(store.results());
    EXPECT_FALSE(store.resultsQuery());
    EXPECT_TRUE(store.checked().empty());
    EXPECT_FALSE(store.selection());

    // With an empty query a report asks nothing.
    store.setQuery({});
    prepared = false;
    // With nothing to search, prepare() must still call its callback, or a caller waiting for it
    // would wait for good. The search count stays at the one sent earlier.
    store.prepare(test::driveReport(), ScanScope::drive(), [&] { prepared = true; });
    run();
    EXPECT_TRUE(prepared);
    EXPECT_EQ(engine.count("search"), 1u);
}

TEST_F(SearchStoreTest, ClearingTheWordsStopsTheSearchAndTheHitsButKeepsTicks)
{
    show();
    searchAnswered("receipt");
    store.toggle(kReceipt);
    store.setSelection(kApp);
    type("receipts");
    const auto out = engine.last("search");

    // Spaces alone count as no words, so this takes effect without a debounce. Unlike the loss of
    // the scan, it leaves the ticks and the selection in place.
    store.setQuery(SearchQuery::withText("   "));
    run();
    EXPECT_TRUE(engine.requests().back().cancelled);
    EXPECT_FALSE(store.isSearching());
    EXPECT_FALSE(store.results());
    EXPECT_FALSE(store.resultsQuery());
    EXPECT_EQ(store.checked(), std::set<std::string> { kReceipt });
    EXPECT_EQ(store.selection(), kApp);

    // The request was cancelled, but an answer may already be on its way, so the store has to
    // ignore it by itself.
    engine.answer(out, hits());
    run();
    EXPECT_FALSE(store.results()) << "the stopped search's answer is dropped";

    // Packages or the order alone make no search.
    SearchQuery sortOnly;
    sortOnly.sort = SearchQuery::Sort::size;
    store.setQuery(sortOnly);
    SearchQuery packagesOnly;
    packagesOnly.insidePackages = true;
    store.setQuery(packagesOnly);
    // Longer than both the debounce and the delay for recent searches, so it would also expose a
    // late entry. The two searches counted are "receipt" and "receipts"; neither stayed in place
    // long enough to be recorded.
    executor.advance(5s);
    EXPECT_EQ(engine.count("search"), 2u);
    EXPECT_TRUE(store.recents().empty());
}

TEST_F(SearchStoreTest, FiltersGoToTheEngineWithTheHomeAndTheScope)
{
    show();
    // The leading dash is dropped and the word goes out as v, since an argument that starts with a
    // dash looks like an option.
    SearchQuery q = SearchQuery::withText("-v");
    q.kind = SearchQuery::Kind::folders();
    q.location = SearchQuery::Location::named(SearchQuery::Location::Case::documents);
    store.setQuery(q);
    executor.advance(SearchStore::kDebounce);
    EXPECT_EQ(engine.last("search").args,
              (Args { "search", "v", "--folders", "--under", "/home/ann/Documents", "--limit", "500", "--no-save",
                      "--scope", "drive" }));
}

TEST_F(SearchStoreTest, WarmUpOncePerReport)
{
    show();
    // The second call must send nothing. The warm-up has no words and asks for one result at most,
    // so it costs little and its answer is of no use to the page.
    store.warmUp();
    store.warmUp();
    run();
    // Compares every request sent so far, which also shows that show() alone sends none.
    EXPECT_EQ(engine.sentArgs(),
              (std::vector<Args> { { "search", "--min-size", "0", "--limit", "1", "--no-save", "--scope", "drive" } }));
    // The user did not ask for this search, so its failure must not appear as one.
    engine.finish(engine.last("search"), "failed", "ignored");
    run();
    EXPECT_FALSE(store.failure());
    // A report with another start time allows one more warm-up.
    show(otherReport());
    store.warmUp();
    run();
    EXPECT_EQ(engine.count("search"), 2u);
}

TEST_F(SearchStoreTest, AQueryLeftInPlaceWithAnAnswerBecomesARecentSearch)
{
    show();
    searchAnswered("receipt");
    // Still inside the delay; the 100 ms after it complete the wait. Setting an equal query in
    // between must not restart it, or the entry would not be there yet.
    executor.advance(1800ms);
    EXPECT_TRUE(store.recents().empty());
    store.setQuery(SearchQuery::withText("receipt")) /* the same query: the wait goes on */;
    executor.advance(100ms);
    EXPECT_EQ(store.recents(), std::vector { SearchQuery::withText("receipt") });
    // The list is stored as JSON text in a string setting, as an array of queries.
    EXPECT_EQ(json::parse(*settings.string(SearchStore::kRecentsKey)),
              json::Json::array({ toJson(SearchQuery::withText("receipt")) }));

    // Changed before the delay: not recorded.
    type("tax");
    executor.advance(1s);
    engine.answer(engine.last("search"), hits());
    type("taxes");
    engine.answer(engine.last("search"), hits());
    run();
    // By now more than two seconds have passed since "tax" was typed. A delay that was not
    // restarted by "taxes" would have added an entry here.
    executor.advance(1s);
    EXPECT_EQ(store.recents().size(), 1u) << "\"tax\" changed within the delay";
    executor.advance(1s);
    EXPECT_EQ(store.recents().front(), SearchQuery::withText("taxes"));

    // A search still out when the delay ends is waited for.
    type("late");
    // The delay ends while the search is unanswered, so nothing is recorded yet and the count
    // stays at two. The answer then adds the entry at once, without a second wait.
    executor.advance(3s);
    EXPECT_EQ(store.recents().size(), 2u);
    engine.answer(engine.last("search"), hits());
    run();
    EXPECT_EQ(store.recents().front(), SearchQuery::withText("late"));
}

TEST_F(SearchStoreTest, RecentSearchesAreDedupedTrimmedAndCappedAtEight)
{
    for (int i = 1; i <= 9; ++i)
        store.addRecent(SearchQuery::withText("word" + std::to_string(i)));
    ASSERT_EQ(store.recents().size(), 8u);
    EXPECT_EQ(store.recents().front(), SearchQuery::withText("word9"));
    EXPECT_EQ(store.recents().back(), SearchQuery::withText("word2")) << "the oldest fell off";

    // Trimmed first and compared afterwards, so this matches the stored word5. The old entry moves
    // to the front and the list stays at eight.
    store.addRecent(SearchQuery::withText("  word5 \n"));
    EXPECT_EQ(store.recents().size(), 8u);
    EXPECT_EQ(store.recents().front(), SearchQuery::withText("word5"));
    EXPECT_EQ(std::count(store.recents().begin(), store.recents().end(), SearchQuery::withText("word5")), 1);

    // Once the spaces and the dash are taken away no word is left.
    store.addRecent(SearchQuery::withText(" - "));
    SearchQuery packagesOnly;
    packagesOnly.insidePackages = true;
    store.addRecent(packagesOnly);
    EXPECT_EQ(store.recents().front(), SearchQuery::withText("word5")) << "nothing to search is never recorded";

    // A second store on the same settings, which shows that each change was written and is read
    // back on construction.
    SearchStore reloaded { engine.client(), cleanup, settings, executor, "/home/ann" };
    EXPECT_EQ(reloaded.recents(), store.recents());
}

TEST_F(SearchStoreTest, StoredRecentSearches)
{
    // One more than the cap of eight, for the last part of the test.
    json::Json nine = json::Json::array();
    for (int i = 0; i < 9; ++i)
        nine.push_back(toJson(SearchQuery::withText("w" + std::to_string(i))));
    const std::pair<const char *, PropertyValue> damaged[] = {
        { "not JSON", std::string("[{") },
        { "not an array", std::string(R"({"text":"x"})") },
        { "an element outside its cases",
          std::string(json::Json::array({ test::with(toJson(SearchQuery()), "/size", 50'000'000) }).dump()) },
        { "a number", std::int64_t(8) },
    };
    // A value that cannot be read loads as an empty list and is not overwritten by loading. The
    // first new entry replaces it.
    for (const auto &[what, value] : damaged) {
        SCOPED_TRACE(what);
        settings.set(SearchStore::kRecentsKey, value);
        SearchStore fresh { engine.client(), cleanup, settings, executor, "/home/ann" };
        EXPECT_TRUE(fresh.recents().empty());
        EXPECT_EQ(settings.value(SearchStore::kRecentsKey), value) << "left as it was";
        fresh.addRecent(SearchQuery::withText("new"));
        EXPECT_EQ(SearchStore::storedRecents(settings), std::vector { SearchQuery::withText("new") });
    }

    settings.set(SearchStore::kRecentsKey, nine.dump());
    SearchStore full { engine.client(), cleanup, settings, executor, "/home/ann" };
    EXPECT_EQ(full.recents().size(), 9u) << "a longer stored list loads whole";
    // w3 is already in the list, so it moves to the front and the length stays at nine; the cap
    // then cuts it to eight. The cap applies on adding, not on loading.
    full.addRecent(SearchQuery::withText("w3"));
    EXPECT_EQ(full.recents().size(), 8u);
}

TEST_F(SearchStoreTest, DeletingRunsTheSearchAgainSavedAndHandsOverTheTickedHits)
{
    // Three states: no value while the callback has not been called, then false or true. The later
    // checks rely on telling "not yet" from "did not start".
    std::optional<bool> started;
    store.deleteChecked([&](bool s) { started = s; });
    // Checked without run(): with nothing ticked the callback is called before deleteChecked()
    // returns.
    EXPECT_EQ(started, false) << "nothing ticked";
    started.reset();
    show();
    searchAnswered("receipt");
    store.toggle(kApp);
    store.toggle(kReceipt);

    store.deleteChecked([&](bool s) { started = s; });
    run();
    const auto rerun = engine.last("search");
    // The deletion first repeats the search, this time without --no-save, and waits for its answer
    // before anything is handed over.
    EXPECT_EQ(rerun.args, searchArgs({ "receipt" }, true));
    EXPECT_FALSE(started);
    engine.answer(rerun, hits());
    run();
    EXPECT_EQ(started, true);
    EXPECT_TRUE(store.checked().empty());
    EXPECT_EQ(cleanup.kind(), CleanupStore::Kind::search);
    // Deleting records the query right away, without the delay that typing has to wait out.
    EXPECT_EQ(store.recents().front(), SearchQuery::withText("receipt"));
    const auto apply = engine.last("apply");
    // The second argument of apply is the path of the selection file. The receipt comes first in
    // it although the app folder was ticked first, so the order of ticking does not matter.
    EXPECT_EQ(test::readFile(apply.args[1]), SelectionFile::contents({ kReceipt, kApp }));
}

TEST_F(SearchStoreTest, DeletingKeepsOnlyTicksTheSearchStillReturnsAsDeletable)
{
    show();
    searchAnswered("receipt");
    store.toggle(kApp);
    store.toggle(kReceipt);

    // Since the hits were shown the receipt went away and the app folder may no longer be deleted.
    auto now = hitsWithout(0);
    now["results"]["items"][0]["selectable"] = false;
    std::optional<bool> started;
    store.deleteChecked([&](bool s) { started = s; });
    run();
    engine.answer(engine.last("search"), now);
    run();
    EXPECT_EQ(started, false);
    EXPECT_EQ(engine.count("apply"), 0u);
    EXPECT_TRUE(store.checked().empty());
    // This is a third search, back to --no-save, which brings the list on show up to date.
    EXPECT_EQ(engine.last("search").args, searchArgs({ "receipt" })) << "the rows on show are searched again";

    // Only what is still deletable goes.
    engine.answer(engine.last("search"), hits());
    run();
    store.toggle(kApp);
    store.toggle(kReceipt);
    store.deleteChecked([&](bool s) { started = s; });
    run();
    // Now one of two ticks survives, and the deletion goes ahead with that one alone instead of
    // being called off.
    engine.answer(engine.last("search"), hitsWithout(0));
    run();
    EXPECT_EQ(started, true);
    EXPECT_EQ(test::readFile(engine.last("apply").args[1]), SelectionFile::contents({ kApp }));
}

TEST_F(SearchStoreTest, ADeletionThatCannotStartKeepsTheTicks)
{
    struct Case
    {
        const char *what;
        std::function<void(SearchStoreTest &, const test::ScriptedEngine::Request &)> answer;
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        { "the search fails",
          [](auto &t, auto &r) {
              // A plain search has its own sentence for this code; the search before a deletion
              // shows the engine's message.
              t.engine.answer(r, failedWith("not_found", std::pair { "path_not_scanned", "Gone." }));
          },
          "Gone." },
        { "no error given", [](auto &t, auto &r) { t.engine.answer(r, failedWith("failed", std::nullopt)); },
          "The engine couldn’t answer search." },
        { "timed out", [](auto &t, auto &) { t.executor.advance(SearchStore::kTimeout); },
          "The engine did not answer search in time." },
        { "another job runs",
          [](auto &t, auto &r) {
              // Takes the job slot after the repeated search has gone out and before its answer.
              // The search succeeds but the cleanup cannot start, so there is no failure text to
              // show.
              ASSERT_TRUE(t.jobs.tryStart(JobCenter::Job::Duplicates));
              t.engine.answer(r, hits());
          },
          std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Frees the slot that the last case takes, so the order of the cases does not matter.
        jobs.finish(JobCenter::Job::Duplicates);
        show();
        // The case's name serves as the query. Each name differs, so every case sends a search of
        // its own.
        searchAnswered(c.what);
        // The previous case kept its tick on the receipt, and the toggle below would remove it.
        store.clearChecked();
        store.toggle(kReceipt);
        std::optional<bool> started;
        store.deleteChecked([&](bool s) { started = s; });
        run();
        c.answer(*this, engine.last("search"));
        run();
        EXPECT_EQ(started, false);
        EXPECT_EQ(store.checked(), std::set<std::string> { kReceipt });
        EXPECT_EQ(store.failure(), c.failure);
        EXPECT_EQ(engine.count("apply"), 0u);
    }
}
