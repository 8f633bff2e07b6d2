/*
 * Checks what a disk widget's entry contains for a given set of shared files, and when its
 * activity is drawn as graphs, hidden or unavailable. The file-based tests use a temporary
 * container, read it through the reader and build an entry from the snapshot with a fixed time and
 * disk. Others fill an entry directly or take the sample one. A file that cannot be read leaves
 * its field empty instead of failing the entry.
 */
#include "SorvikWidgetViews/widget/DiskWidgetEntry.h"
#include "SorvikWidgetViews/sample/WidgetSample.h"
#include "shared/files/SharedFilesReader.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

using std::chrono::seconds;
using Case = DiskWidgetEntry::ActivityDisplay::Case;

// A fixed time keeps ages exact to the second, which the limit of 180 against 181 seconds needs.
const SystemTime kNow = SystemTime(seconds(1'800'000'000));
const VolumeCapacity kDisk { "Computer", 500'000'000'000, 40'000'000'000, std::nullopt };

// The entry of a container as its program's reader finds it.
DiskWidgetEntry liveEntry(const test::TempDir &dir, std::optional<ChangePeriod> period = ChangePeriod::week)
{
    // The container is read anew on each call, so a test can rewrite a file and call again to see
    // the change.
    return DiskWidgetEntry::from(kNow, SharedFilesReader::readNow(SharedFiles { dir.path() }), period, kDisk);
}

TEST(DiskWidgetEntry, EmptyContainerGivesTheDiskAndNothingElse)
{
    test::TempDir dir;
    const DiskWidgetEntry entry = liveEntry(dir);
    EXPECT_EQ(entry.date, kNow);
    EXPECT_EQ(entry.capacity, kDisk);
    EXPECT_FALSE(entry.summary);
    EXPECT_FALSE(entry.activity);
    EXPECT_FALSE(entry.history);
    EXPECT_FALSE(entry.monitorOff);
    EXPECT_EQ(entry.period, ChangePeriod::week);
    EXPECT_EQ(entry.activityDisplay().kind, Case::unavailable);
}

TEST(DiskWidgetEntry, NoContainerAndNoDiskStillGiveAnEntry)
{
    // An empty snapshot plays the part of no container. The absent period stays absent and gets no
    // default.
    const DiskWidgetEntry entry = DiskWidgetEntry::from(kNow, SharedSnapshot {}, std::nullopt, std::nullopt);
    EXPECT_FALSE(entry.capacity);
    EXPECT_FALSE(entry.summary || entry.activity || entry.history || entry.period);
    EXPECT_FALSE(entry.monitorOff);
    EXPECT_EQ(entry.activityDisplay().kind, Case::unavailable);
}

TEST(DiskWidgetEntry, DamagedFilesCountAsNoDataAndAreMovedAside)
{
    test::TempDir dir;
    // Cut off in the middle of the object, so it does not parse. The next two files are valid JSON
    // of the wrong shape: an array in place of an object and a string in place of a boolean.
    dir.write("summary.json", "{\"schema\":1,\"volumeName\":");
    dir.write("history.json", "[]");
    dir.write("monitor.json", "{\"schema\":1,\"isOn\":\"no\"}");
    dir.write("activity.json", "{\"schema\":2,\"read\":[]}"); // a newer build's file is left alone
    const DiskWidgetEntry entry = liveEntry(dir);
    EXPECT_FALSE(entry.summary);
    EXPECT_FALSE(entry.history);
    EXPECT_FALSE(entry.activity);
    // A damaged monitor file must not read as switched off, or the widget would hide activity
    // instead of calling it unavailable.
    EXPECT_FALSE(entry.monitorOff);
    EXPECT_EQ(entry.activityDisplay().kind, Case::unavailable);
    EXPECT_TRUE(std::filesystem::exists(dir / "summary.json.damaged"));
    EXPECT_TRUE(std::filesystem::exists(dir / "monitor.json.damaged"));
    EXPECT_TRUE(std::filesystem::exists(dir / "activity.json"));
}

TEST(DiskWidgetEntry, ScanSummaryWithoutHistoryKeepsThePeriod)
{
    test::TempDir dir;
    const SharedFiles files { dir.path() };
    // write gives a false value on success, so a failed setup stops the test here.
    ASSERT_FALSE(files.write(WidgetSample::summary(kNow)));
    const DiskWidgetEntry entry = liveEntry(dir, ChangePeriod::month);
    ASSERT_TRUE(entry.summary);
    EXPECT_EQ(*entry.summary, WidgetSample::summary(kNow));
    EXPECT_FALSE(entry.history);
    EXPECT_EQ(entry.period, ChangePeriod::month);
}

TEST(DiskWidgetEntry, MonitorSwitchedOffHidesEvenFreshActivity)
{
    test::TempDir dir;
    const SharedFiles files { dir.path() };
    ASSERT_FALSE(files.write(WidgetSample::activity(kNow)));
    ASSERT_FALSE(files.write(MonitorState { 1, false, kNow }));
    EXPECT_TRUE(liveEntry(dir).monitorOff);
    EXPECT_EQ(liveEntry(dir).activityDisplay().kind, Case::hidden);
    // The activity record is left as it was. Rewriting the monitor state alone brings the graphs
    // back.
    ASSERT_FALSE(files.write(MonitorState { 1, true, kNow }));
    EXPECT_EQ(liveEntry(dir).activityDisplay(), DiskWidgetEntry::ActivityDisplay::graphs(WidgetSample::activity(kNow)));
}

TEST(DiskWidgetEntry, ActivityShowsWhileUpdatedWithinThreeMinutes)
{
    struct Row
    {
        seconds updatedBefore;
        bool monitorSupported;
        Case expected;
    };
    const Row rows[] = {
        { seconds(180), true, Case::graphs },
        { seconds(181), true, Case::unavailable },
        { seconds(-600), true, Case::graphs }, // a clock that ran ahead counts as fresh
        { seconds(0), false, Case::hidden },
    };
    for (const Row &row : rows) {
        DiskWidgetEntry entry;
        entry.date = kNow;
        entry.monitorSupported = row.monitorSupported;
        // Subtracting a negative age puts the update after kNow: -600 gives a record from ten
        // minutes ahead.
        entry.activity = WidgetSample::activity(kNow - row.updatedBefore);
        EXPECT_EQ(entry.activityDisplay().kind, row.expected) << row.updatedBefore.count();
    }
}

TEST(DiskWidgetEntry, SampleEntryIsScannedTwoHoursAgoWithAWeeksChange)
{
    const DiskWidgetEntry entry = WidgetSample::entry(kNow);
    EXPECT_EQ(entry.date, kNow);
    // The optionals are dereferenced below, so the test has to stop here if one is empty.
    ASSERT_TRUE(entry.summary && entry.activity && entry.history && entry.capacity);
    EXPECT_EQ(entry.summary->scannedAt, kNow - seconds(7200));
    EXPECT_EQ(entry.activity->updatedAt, kNow);
    EXPECT_EQ(entry.period, ChangePeriod::week);
    EXPECT_EQ(entry.history->volume.usedBytes, WidgetSample::usedBytes);
    EXPECT_EQ(entry.activityDisplay().kind, Case::graphs);
}

} // namespace
} // namespace sorvik
