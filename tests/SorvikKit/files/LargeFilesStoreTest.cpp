// The large files store against a scripted engine: the list and the preview, filters kept in the
// preferences, ticks, the selection, and showing one item from the overview.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/SorvikKit/SavedAnswers.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScriptedEngine.h"
#include "tests/support/TempDir.h"

#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/files/LargeFilesStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/records/SelectionFile.h"
#include "shared/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;
using Age = LargeFilters::Age;
using Args = std::vector<std::string>;

namespace {

// Rows of the saved large.json: index 0 is kHoliday and index 1 is kIso, which the tests that
// change or drop a row by index depend on.
const std::string kHoliday = "/home/ann/Videos/holiday-2023.mkv";
const std::string kIso = "/home/ann/Downloads/debian-12.4.0-amd64-DVD-1.iso";
const std::string kPipBlob = "/home/ann/.cache/pip/http-v2/a3/blob"; // not selectable

// The fixture's list without the item at index.
json::Json largeWithout(std::size_t index)
{
    auto line = test::engineLine("large.json");
    line["results"]["items"].erase(index);
    return line;
}

// The dates come in the order modified, opened, while LargeFilters puts not-opened before
// not-modified; swapping them would make the age cases below test the wrong filter. An empty date
// stands for one that is not known.
LargeItem item(std::uint64_t bytes, std::optional<SystemTime> modified, std::optional<SystemTime> opened)
{
    return { { "/data/x", false }, LargeItem::Kind::file, bytes, modified, opened, true, std::nullopt };
}

// A fresh object is built for each test, so settings and requests do not leak from one to the
// next. The store comes last because it takes the members above it, and it gets no cleanup store,
// so deletion is tested apart with objects of its own.
class LargeFilesStoreTest : public ::testing::Test
{
protected:
    void run() { executor.runUntilIdle(); }

    void loadList()
    {
        store.load(test::driveReport(), ScanScope::drive());
        run();
    }

    std::set<std::string> ticked() const { return store.checked(); }

    test::ManualExecutor executor;
    test::ScriptedEngine engine { executor };
    test::FakeClock clock { SystemTime(1'704'000'000s) };
    MemorySettingsStore settings;
    LargeFilesStore store { engine.client(), settings, executor, clock };
};

} // namespace

TEST_F(LargeFilesStoreTest, WithoutAScanNothingIsAskedAndEverythingClears)
{
    engine.script("large", test::engineLine("large.json"));
    loadList();
    store.loadPreview(test::driveReport(), ScanScope::drive());
    store.toggle(kHoliday);
    store.setSelection(kIso);
    run();
    // The list, the preview, a tick and a selection are all in place before the count is taken, so
    // the clearing below has something to clear and an added request would show.
    const auto sent = engine.requests().size();

    store.load(std::nullopt, ScanScope::drive());
    store.loadPreview(std::nullopt, ScanScope::drive());
    run();
    EXPECT_EQ(engine.requests().size(), sent);
    EXPECT_FALSE(store.result());
    EXPECT_FALSE(store.preview());
    EXPECT_TRUE(store.checked().empty());
    EXPECT_FALSE(store.selection());
    EXPECT_FALSE(store.isLoading());
}

TEST_F(LargeFilesStoreTest, TheListAndThePreviewAskForTheirFiltersInTheScope)
{
    settings.set(LargeFilesStore::kFoldersKey, true);
    settings.set(LargeFilesStore::kMinSizeKey, std::string("1000000000"));
    settings.set(LargeFilesStore::kNotOpenedKey, std::string("365"));
    // Stored filters are read when a store is built. This one is made after the settings above and
    // uses them; the fixture's store was made before, so its request below still carries the
    // defaults, 100'000'000 bytes and files only.
    LargeFilesStore folders(engine.client(), settings, executor, clock);
    folders.load(test::driveReport(), ScanScope::forFolder("/home/ann"));
    folders.loadPreview(test::driveReport(), ScanScope::forFolder("/home/ann"));
    store.load(test::driveReport(), ScanScope::drive());
    run();
    // The preview shares the folders flag and the scope with the list but not the size or the
    // ages: it asks for 5 items from 0 bytes up.
    EXPECT_EQ(engine.sentArgs(),
              (std::vector<Args> { { "large", "--folders", "--min-size", "1000000000", "--not-opened", "365", "--limit",
                                     "1000", "--path", "/home/ann" },
                                   { "large", "--folders", "--min-size", "0", "--limit", "5", "--path", "/home/ann" },
                                   { "large", "--min-size", "100000000", "--limit", "1000", "--scope", "drive" } }));
}

TEST_F(LargeFilesStoreTest, OnlyTheLatestLoadCounts)
{
    store.load(test::driveReport(), ScanScope::drive());
    store.load(test::driveReport(), ScanScope::drive());
    run();
    const auto first = engine.requests()[0];
    const auto second = engine.requests()[1];
    // The superseded request is answered first and with three rows, the current one with two. The
    // first answer must neither end the loading nor fill the list, and the final count of 2 shows
    // which answer was used.
    engine.answer(first, test::engineLine("large.json"));
    run();
    EXPECT_TRUE(store.isLoading());
    EXPECT_FALSE(store.result());
    engine.answer(second, largeWithout(0));
    run();
    EXPECT_FALSE(store.isLoading());
    EXPECT_EQ(store.result()->items.size(), 2u);
}

TEST_F(LargeFilesStoreTest, AFailedReloadKeepsTheListAndItsTicks)
{
    struct Case
    {
        // The executor is passed along with the engine because the third case gives no answer at
        // all and lets ten seconds pass instead.
        std::function<void(test::ScriptedEngine &, test::ManualExecutor &)> answer;
        std::string failure;
    };
    const Case cases[] = {
        { [](auto &e, auto &) {
             e.answer(e.last("large"), test::with(test::engineLine("large.json"), "/status", "partial"));
         },
          "The engine couldn’t answer large." },
        { [](auto &e, auto &) { e.finish(e.last("large"), "failed", "Scan first."); }, "Scan first." },
        { [](auto &, test::ManualExecutor &x) { x.advance(10s); }, "The engine did not answer large in time." },
    };
    for (const auto &c : cases) {
        // Scripted once, so loadList gets this answer and the reload after it stays open for
        // c.answer to fail.
        engine.scriptOnce("large", test::engineLine("large.json"));
        loadList();
        store.toggle(kHoliday);
        store.load(test::driveReport(), ScanScope::drive());
        run();
        c.answer(engine, executor);
        run();
        EXPECT_EQ(store.failure(), c.failure);
        EXPECT_EQ(store.result()->items.size(), 3u);
        EXPECT_EQ(ticked(), std::set<std::string> { kHoliday });
        EXPECT_FALSE(store.isLoading());
        // Takes the tick off again. Ticks survive a new list, so one left here would be turned off
        // by the first toggle of the next case.
        store.toggle(kHoliday);
    }
}

TEST_F(LargeFilesStoreTest, OnlyRowsThatCanBeDeletedAreTicked)
{
    engine.scriptOnce("large", test::engineLine("large.json"));
    loadList();
    for (const auto &path : { kHoliday, kIso, kPipBlob, std::string("/not/listed") })
        store.toggle(path);
    EXPECT_EQ(ticked(), (std::set<std::string> { kHoliday, kIso }));
    EXPECT_EQ(store.checkedBytes(), 4831838208u + 3994091520u);
    EXPECT_EQ(store.checkedItems().front().path.display, kHoliday);

    // A new list keeps the ticks of rows still there and deletable: not a row that became lossy or
    // unselectable, nor one that is gone.
    auto line = test::with(test::engineLine("large.json"), "/results/items/0/path/lossy", true);
    engine.scriptOnce("large", line);
    loadList();
    EXPECT_EQ(ticked(), std::set<std::string> { kIso });
    // The row is still listed, but its path is now marked lossy, so the tick is refused just as
    // for a row that cannot be selected.
    store.toggle(kHoliday);
    EXPECT_EQ(ticked(), std::set<std::string> { kIso });

    // kIso loses its tick as its row turns unselectable. kHoliday is deletable again in this
    // answer, yet its tick was dropped by the earlier list and does not come back.
    engine.scriptOnce("large", test::with(test::engineLine("large.json"), "/results/items/1/selectable", false));
    loadList();
    EXPECT_TRUE(ticked().empty());
}

TEST_F(LargeFilesStoreTest, StoredFiltersAreReadOrReplacedByTheDefaults)
{
    struct Case
    {
        std::optional<std::string> size, notOpened, notModified;
        LargeFilters filters;
    };
    const LargeFilters defaults = LargeFilters::defaults();
    // A missing age reads as anyTime, and so does "0". A size that is missing or not offered, or
    // an age that is not a known one, discards the whole stored set: the row with "31" keeps
    // neither its valid size nor the folders flag.
    const Case cases[] = {
        { "500000000", "30", "any", { true, 500'000'000, Age::oneMonth, Age::anyTime } },
        { "500000000", std::nullopt, std::nullopt, { true, 500'000'000, Age::anyTime, Age::anyTime } },
        { "500000000", "0", "730", { true, 500'000'000, Age::anyTime, Age::twoYears } },
        { "123", "30", "any", defaults }, // not an allowed size: files, whatever the flag says
        { std::nullopt, "30", "any", defaults },
        { "5e8", std::nullopt, std::nullopt, defaults },
        { "500000000", "", std::nullopt, defaults },
        { "500000000", "31", std::nullopt, defaults },
        { "500000000", std::nullopt, "-30", defaults },
    };
    for (const auto &c : cases) {
        MemorySettingsStore stored;
        stored.set(LargeFilesStore::kFoldersKey, true);
        for (const auto &[key, value] : { std::pair { LargeFilesStore::kMinSizeKey, c.size },
                                          std::pair { LargeFilesStore::kNotOpenedKey, c.notOpened },
                                          std::pair { LargeFilesStore::kNotModifiedKey, c.notModified } }) {
            if (value)
                stored.set(key, *value);
        }
        EXPECT_EQ(LargeFilesStore::storedFilters(stored), c.filters)
            << c.size.value_or("-") << " " << c.notOpened.value_or("-") << " " << c.notModified.value_or("-");
    }
}

TEST_F(LargeFilesStoreTest, FilterChangesAreSavedAndReloadWhatTheyAffect)
{
    store.setFilters(store.filters());
    EXPECT_FALSE(settings.value(LargeFilesStore::kMinSizeKey)); // an unchanged filter writes nothing

    store.setFilters({ false, 500'000'000, Age::anyTime, Age::oneYear }); // nothing loaded yet: only saved
    run();
    EXPECT_TRUE(engine.requests().empty());
    EXPECT_EQ(settings.string(LargeFilesStore::kMinSizeKey), "500000000");
    EXPECT_EQ(settings.string(LargeFilesStore::kNotOpenedKey), "any");
    EXPECT_EQ(settings.string(LargeFilesStore::kNotModifiedKey), "365");
    EXPECT_FALSE(settings.boolean(LargeFilesStore::kFoldersKey));

    loadList();
    store.loadPreview(test::driveReport(), ScanScope::drive());
    run();
    const auto lists = engine.count("large");
    store.setFilters({ false, 1'000'000'000, Age::anyTime, Age::oneYear });
    run();
    EXPECT_EQ(engine.count("large"), lists + 1); // the list only
    EXPECT_EQ(engine.last("large").args[2], "1000000000");

    // The folders flag is the one filter the preview shares with the list, so this change sends
    // two requests and the count goes from lists + 1 to lists + 3.
    store.setFilters({ true, 1'000'000'000, Age::anyTime, Age::oneYear });
    run();
    EXPECT_EQ(engine.count("large"), lists + 3); // the list, then the preview
    EXPECT_EQ(engine.last("large").args,
              (Args { "large", "--folders", "--min-size", "0", "--limit", "5", "--scope", "drive" }));
    EXPECT_TRUE(settings.boolean(LargeFilesStore::kFoldersKey));

    // A reset puts back the size and the ages but leaves the folders flag, which was true here and
    // stays so.
    store.resetFilters();
    EXPECT_EQ(store.filters(), (LargeFilters { true, 100'000'000, Age::anyTime, Age::anyTime }));
}

TEST_F(LargeFilesStoreTest, ShowingAnItemRelaxesTheFiltersJustEnough)
{
    const SystemTime now = clock.now();
    struct Case
    {
        LargeFilters before;
        LargeItem shown;
        LargeFilters after;
    };
    // In the first row 5 GB gives way to 1 GB for an item of 3 GB; in the second the size stops at
    // 50 MB although the item has 20 MB. An unknown opening date passes the not-opened filter,
    // while an unknown modification date lifts the not-modified one. Against a filter of one year,
    // 400 days since opening passes, but 364 days does not and resets that filter to anyTime.
    const Case cases[] = {
        { { false, 5'000'000'000, Age::anyTime, Age::anyTime },
          item(3'000'000'000, now, now),
          { false, 1'000'000'000, Age::anyTime, Age::anyTime } },
        { { false, 100'000'000, Age::anyTime, Age::anyTime },
          item(20'000'000, now, now),
          { false, 50'000'000, Age::anyTime, Age::anyTime } },
        { { false, 50'000'000, Age::oneYear, Age::oneYear },
          item(60'000'000, std::nullopt, std::nullopt),
          { false, 50'000'000, Age::oneYear, Age::anyTime } },
        { { false, 50'000'000, Age::oneYear, Age::oneMonth },
          item(60'000'000, now - 40 * 24h, now - 400 * 24h),
          { false, 50'000'000, Age::oneYear, Age::oneMonth } },
        { { false, 50'000'000, Age::oneYear, Age::oneYear },
          item(60'000'000, now - 40 * 24h, now - 364 * 24h),
          { false, 50'000'000, Age::anyTime, Age::anyTime } },
    };
    for (const auto &c : cases) {
        // Starts each row from its own filters, since the row before may have relaxed them.
        store.setFilters(c.before);
        store.showItem(c.shown, c.before.folders);
        EXPECT_EQ(store.filters(), c.after) << c.shown.allocatedBytes;
        EXPECT_EQ(store.selection(), "/data/x");
    }
}

TEST_F(LargeFilesStoreTest, AnItemShownBeforeTheListIsSelectedWhenTheListHoldsIt)
{
    auto shown = json::decode<LargeItems>(test::engineResults("large.json")).items[1];
    store.showItem(shown, false);
    run();
    EXPECT_TRUE(engine.requests().empty());
    // Clearing the selection by hand does not end the wish for kIso: the second list below still
    // selects it.
    store.setSelection(std::nullopt);

    // A list without it keeps the wish; the list that holds it selects it.
    engine.scriptOnce("large", largeWithout(1));
    loadList();
    EXPECT_FALSE(store.selection());
    engine.scriptOnce("large", test::engineLine("large.json"));
    loadList();
    EXPECT_EQ(store.selection(), kIso);

    // Once the user selected another row that the next list holds, the wish is gone.
    store.showItem(shown, false);
    run();
    store.setSelection(kHoliday);
    engine.script("large", largeWithout(1));
    // This list holds kHoliday, so the user's own selection stands and the wish for kIso is
    // dropped. Otherwise the next list, which holds kIso again, would move the selection away from
    // the row the user picked.
    loadList();
    engine.script("large", test::engineLine("large.json"));
    loadList();
    EXPECT_EQ(store.selection(), kHoliday);
}

TEST_F(LargeFilesStoreTest, ThePreviewHasItsOwnGenerationAndFailure)
{
    store.loadPreview(test::driveReport(), ScanScope::drive());
    store.loadPreview(test::driveReport(), ScanScope::drive());
    run();
    const auto first = engine.requests()[0];
    const auto second = engine.requests()[1];
    // The answers arrive in reverse: the newer request is served first, then the older one fails.
    // The late failure must not replace the preview or leave a sentence behind.
    engine.answer(second, test::engineLine("large.json"));
    engine.finish(first, "failed", "Too late.");
    run();
    EXPECT_TRUE(store.preview());
    EXPECT_FALSE(store.previewFailure());

    // Unlike the list, which stays after a failed reload, the preview goes away when its load
    // fails. Its sentence is kept apart from failure(), which belongs to the list.
    engine.script("large", test::ScriptedEngine::line("large", "failed"));
    store.loadPreview(test::driveReport(), ScanScope::drive());
    run();
    EXPECT_FALSE(store.preview());
    EXPECT_EQ(store.previewFailure(), "The engine couldn’t answer large.");
    EXPECT_FALSE(store.failure());
}

// Deletion needs a job centre, a scan store and a cleanup store, which the fixture lacks, so the
// test builds its own chain, each object after those it is given.
TEST(LargeFilesStoreDeletion, TickedItemsGoToTheCleanupStoreInListOrderAndClearOnceItStarted)
{
    test::ManualExecutor executor;
    test::ScriptedEngine engine { executor };
    test::FakeClock clock;
    MemorySettingsStore settings;
    JobCenter jobs;
    ScanStore scan { engine.client(), settings, executor, clock, &jobs };
    test::TempDir lists;
    CleanupStore cleanup { engine.client(), scan, executor, lists.path() };
    LargeFilesStore store { engine.client(), settings, executor, clock, &cleanup };
    engine.script("large", test::engineLine("large.json"));
    store.load(test::driveReport(), ScanScope::drive());
    executor.runUntilIdle();
    // Ticked in the opposite order of the list, so the file read below shows that the list order
    // decides and not the order of ticking.
    store.toggle(kIso);
    store.toggle(kHoliday);

    // Refused while another long job runs: the ticks stay for a later try.
    ASSERT_TRUE(jobs.tryStart(JobCenter::Job::Duplicates));
    EXPECT_FALSE(store.deleteChecked());
    EXPECT_EQ(store.checked(), (std::set<std::string> { kHoliday, kIso }));
    jobs.finish(JobCenter::Job::Duplicates);

    EXPECT_TRUE(store.deleteChecked());
    EXPECT_TRUE(store.checked().empty());
    EXPECT_EQ(cleanup.kind(), CleanupStore::Kind::large);
    executor.runUntilIdle();
    const auto apply = engine.last("apply");
    EXPECT_EQ(test::readFile(apply.args[1]), SelectionFile::contents({ kHoliday, kIso }));

    // Once the deletion and its rescan are over, nothing ticked means nothing to hand over.
    engine.answer(apply, test::engineLine("apply.json"));
    executor.runUntilIdle();
    // The deletion is followed by a scan, which has to be answered too before the cleanup store
    // can start again.
    engine.answer(engine.last("scan"), test::engineLine("scan-report.json"));
    executor.runUntilIdle();
    // Rules out a busy cleanup store, so the refusal on the next line comes from the empty
    // selection.
    ASSERT_TRUE(cleanup.canStart());
    EXPECT_FALSE(store.deleteChecked());
    executor.runUntilIdle();
    EXPECT_EQ(engine.count("apply"), 1u);
}
