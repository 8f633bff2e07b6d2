/*
 * Drives a reader of shared record files through its cycle, with two hand-run queues in place of
 * the threads. Records go to disk through SharedFiles, refresh() queues a look on the worker, the
 * worker's answer waits in the main queue, and running that queue updates the snapshot and hands
 * the subscriber the set of changed files. Because each test runs the queues itself, it can stop
 * between two steps and check what is visible there. publish() is the other way in: a record
 * handed over in memory instead of read from its file.
 */
#include "shared/files/SharedFilesReader.h"

#include "tests/support/ManualExecutor.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sorvik;
using namespace std::chrono;
using File = SharedFilesReader::File;

namespace {

// Two results differ only in the first read figure: the same argument gives equal records, another
// one gives a change the reader has to notice.
DiskActivity activityOf(std::uint64_t read)
{
    DiskActivity activity;
    // Ends in 750 ms, so a record read back compares equal only if the fraction of the second
    // survives the file.
    activity.updatedAt = system_clock::time_point(milliseconds(1'700'000'000'750));
    activity.lastMinute = system_clock::time_point(minutes(28'333'333));
    activity.read = { read, 2 };
    activity.written = { 3, 4 };
    return activity;
}

WidgetSummary summaryOf(std::uint64_t safeBytes)
{
    WidgetSummary summary;
    summary.scannedAt = system_clock::time_point(seconds(1'700'000'000));
    summary.volumeName = "Computer";
    summary.totalBytes = 500;
    summary.usedBytes = 300;
    summary.freeBytes = 200;
    summary.safeBytes = safeBytes;
    return summary;
}

// A reader of a fixture container, run by hand: the worker and the main thread are two manual queues.
struct Fixture
{
    // The order of the members matters: the folder exists before its path is taken, the queues
    // before the reader that is given them, and on destruction the reader goes before all of
    // these.
    test::TempDir dir;
    SharedFiles files { dir.path() };
    test::ManualExecutor main;
    test::ManualExecutor worker;
    SharedFilesReader reader;
    std::vector<SharedFilesReader::Files> published;

    // With container false the reader gets no files at all, while the files member still works, so
    // a test can write a record and show that it is not picked up.
    explicit Fixture(SharedFilesReader::Files wanted = SharedFilesReader::all(), bool container = true)
        : reader(container ? std::optional(files) : std::nullopt, std::move(wanted), main, worker)
    {
        // The callback holds this fixture's address, so a Fixture has to stay where it was built.
        reader.subscribe(
            [this](const SharedSnapshot &, const SharedFilesReader::Files &changed) { published.push_back(changed); });
    }

    // Runs one look at the files through to its publication; what it found changed.
    SharedFilesReader::Files refresh()
    {
        reader.refresh();
        worker.runUntilIdle();
        main.runUntilIdle();
        // An empty set means either no publication so far or a last look without changes; a test
        // that must tell them apart also checks hasRead() or published.
        return published.empty() ? SharedFilesReader::Files {} : published.back();
    }
};

} // namespace

TEST(SharedFilesReader, SnapshotHoldsTheWantedFilesOfTheContainer)
{
    Fixture fixture({ File::summary, File::activity, File::monitor });
    const MonitorState monitor { 1, true, system_clock::time_point(seconds(5)) };
    ASSERT_FALSE(fixture.files.write(summaryOf(7)));
    ASSERT_FALSE(fixture.files.write(activityOf(1)));
    ASSERT_FALSE(fixture.files.write(monitor));
    // Written but left out of the wanted set: if it turned up in the snapshot, the reader would be
    // loading more than it was asked to.
    UsageHistory history;
    history.writtenAt = system_clock::time_point(seconds(9));
    history.volume = { "Computer", "u-1", 100, 60, 40 };
    ASSERT_FALSE(fixture.files.write(history));

    EXPECT_EQ(fixture.refresh(), (SharedFilesReader::Files { File::summary, File::activity, File::monitor }));
    const SharedSnapshot &snapshot = fixture.reader.snapshot();
    EXPECT_TRUE(fixture.reader.hasRead());
    EXPECT_EQ(snapshot.summary, summaryOf(7));
    EXPECT_EQ(snapshot.summaryModifiedAt, fixture.files.summaryModifiedAt());
    EXPECT_EQ(snapshot.activity, activityOf(1));
    EXPECT_EQ(snapshot.monitor, monitor);
    EXPECT_FALSE(snapshot.history) << "a file the program does not show is not read";
}

TEST(SharedFilesReader, NothingIsPublishedBeforeTheWorkerHasReadAndTheMainThreadRuns)
{
    Fixture fixture;
    ASSERT_FALSE(fixture.files.write(activityOf(1)));
    fixture.reader.refresh();
    fixture.main.runUntilIdle();
    EXPECT_TRUE(fixture.published.empty());
    fixture.worker.runUntilIdle();
    EXPECT_TRUE(fixture.published.empty()) << "listeners are told on the main thread";
    EXPECT_FALSE(fixture.reader.hasRead());
    fixture.main.runUntilIdle();
    EXPECT_EQ(fixture.reader.snapshot().activity, activityOf(1));
}

TEST(SharedFilesReader, MissingDamagedAndOtherSchemaFilesAreAbsent)
{
    struct Case
    {
        const char *what;
        const char *contents; // none: no file
        bool movedAside;
    };
    // Two kinds of absence: text that cannot be used under the current schema is renamed to
    // activity.json.damaged, while a file that declares schema 2 stays under its own name.
    const Case cases[] = {
        { "missing", nullptr, false },
        { "not JSON", "{ not json", true },
        { "no schema", R"({"updatedAt": 1})", true },
        { "a current schema that does not decode", R"({"schema": 1, "read": "many"})", true },
        { "a newer schema", R"({"schema": 2, "anything": true})", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fixture;
        if (c.contents)
            fixture.dir.write("activity.json", c.contents);
        fixture.refresh();
        EXPECT_TRUE(fixture.reader.hasRead());
        EXPECT_FALSE(fixture.reader.snapshot().activity);
        EXPECT_EQ(std::filesystem::exists(fixture.dir / "activity.json.damaged"), c.movedAside);
    }
}

TEST(SharedFilesReader, WithoutAContainerEverySnapshotIsEmpty)
{
    Fixture fixture(SharedFilesReader::all(), /*container=*/false);
    ASSERT_FALSE(fixture.files.write(activityOf(1)));
    // An empty set alone would also fit a look that published nothing; hasRead() on the next line
    // shows that the look was completed.
    EXPECT_TRUE(fixture.refresh().empty());
    EXPECT_TRUE(fixture.reader.hasRead());
    EXPECT_EQ(fixture.reader.snapshot(), SharedSnapshot {});
}

TEST(SharedFilesReader, TellsWhichFilesChangedSinceTheLastLook)
{
    Fixture fixture;
    ASSERT_FALSE(fixture.files.write(activityOf(1)));
    ASSERT_FALSE(fixture.files.write(summaryOf(7)));
    fixture.refresh();

    EXPECT_TRUE(fixture.refresh().empty()) << "nothing was written";
    EXPECT_EQ(fixture.published.size(), 2u) << "a look that finds no change still publishes";

    ASSERT_FALSE(fixture.files.write(activityOf(5)));
    EXPECT_EQ(fixture.refresh(), SharedFilesReader::Files { File::activity });
    EXPECT_EQ(fixture.reader.snapshot().activity, activityOf(5));
    EXPECT_EQ(fixture.reader.snapshot().summary, summaryOf(7));

    // The same record written again is a new file but no new figure.
    ASSERT_FALSE(fixture.files.write(activityOf(5)));
    EXPECT_TRUE(fixture.refresh().empty());

    std::filesystem::remove(fixture.dir / "summary.json");
    // A file that goes away counts as a change too, and its modification time leaves the snapshot
    // together with the record.
    EXPECT_EQ(fixture.refresh(), SharedFilesReader::Files { File::summary });
    EXPECT_FALSE(fixture.reader.snapshot().summary);
    EXPECT_FALSE(fixture.reader.snapshot().summaryModifiedAt);
}

TEST(SharedFilesReader, ARecordThisProgramWroteIsPublishedAndNotReadBack)
{
    Fixture fixture;
    ASSERT_FALSE(fixture.files.write(activityOf(1)));
    fixture.refresh();

    // The writer hands in what it wrote; here the file holds something else, so a reading would show.
    ASSERT_FALSE(fixture.files.write(activityOf(2)));
    fixture.reader.publish(activityOf(3));
    fixture.worker.runUntilIdle();
    fixture.main.runUntilIdle();
    EXPECT_EQ(fixture.published.back(), SharedFilesReader::Files { File::activity });
    EXPECT_EQ(fixture.reader.snapshot().activity, activityOf(3));

    // The file still holds 2. No change and a snapshot that stays at 3 mean that the file found in
    // place when the record was published counts as already seen.
    EXPECT_TRUE(fixture.refresh().empty());
    EXPECT_EQ(fixture.reader.snapshot().activity, activityOf(3));

    // Another program's later file is read again.
    ASSERT_FALSE(fixture.files.write(activityOf(4)));
    EXPECT_EQ(fixture.refresh(), SharedFilesReader::Files { File::activity });
    EXPECT_EQ(fixture.reader.snapshot().activity, activityOf(4));
}

TEST(SharedFilesReader, APublishedHistoryLeavesItsPointsOutAsTheFileDoes)
{
    Fixture fixture({ File::history });
    UsageHistory history;
    history.writtenAt = system_clock::time_point(seconds(9));
    history.volume = { "Computer", "u-1", 100, 60, 40 };
    history.points = std::vector<UsageHistory::Point> { { 1, 2 } };
    fixture.reader.publish(history);
    fixture.worker.runUntilIdle();
    fixture.main.runUntilIdle();
    ASSERT_TRUE(fixture.reader.snapshot().history);
    EXPECT_EQ(*fixture.reader.snapshot().history, history.withoutPoints());
}

TEST(SharedFilesReader, AnAnswerAfterTheReaderWentReachesNobody)
{
    // Built by hand rather than with Fixture, because the reader has to be destroyed while both
    // queues and the counter live on.
    test::TempDir dir;
    test::ManualExecutor main;
    test::ManualExecutor worker;
    int told = 0;
    {
        SharedFilesReader reader(SharedFiles { dir.path() }, SharedFilesReader::all(), main, worker);
        reader.subscribe([&](const SharedSnapshot &, const SharedFilesReader::Files &) { ++told; });
        reader.refresh();
        // Leaves the answer waiting in the main queue, beyond the end of the reader's life.
        worker.runUntilIdle();
    }
    main.runUntilIdle();
    EXPECT_EQ(told, 0);
}
