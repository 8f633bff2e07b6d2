#include "shared/activity/AppDiskUse.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono;

namespace {

const system_clock::time_point kT0 = system_clock::time_point(seconds(1'800'000'000));

// A process of a Snap app, so that it is grouped by its path alone: app:snap.<app>.
ProcessSample snapProcess(std::int32_t pid, std::string app, std::string exe, std::uint64_t written,
                          std::uint64_t read = 0, std::uint64_t start = 100)
{
    ProcessSample s;
    s.pid = pid;
    s.responsiblePID = pid;
    s.parentPID = 1;
    s.startTime = start;
    s.path = "/snap/" + app + "/1/" + exe;
    s.name = exe;
    s.readBytes = read;
    s.writtenBytes = written;
    return s;
}

std::vector<std::string> rowIds(const AppDiskUse &use)
{
    std::vector<std::string> ids;
    for (const auto &row : use.rows())
        ids.push_back(row.id);
    return ids;
}

} // namespace

TEST(AppDiskUse, FirstBatchIsTheBaseline)
{
    AppDiskUse use;
    use.record({ snapProcess(10, "editor", "editor", 1000), snapProcess(11, "editor", "helper", 0) }, kT0);
    EXPECT_TRUE(use.isMeasuring());
    EXPECT_TRUE(use.rows().empty());

    use.record({ snapProcess(10, "editor", "editor", 1000), snapProcess(11, "editor", "helper", 0) }, kT0); // same date
    EXPECT_TRUE(use.isMeasuring());

    use.record({ snapProcess(10, "editor", "editor", 33'000), snapProcess(11, "editor", "helper", 0),
                 snapProcess(12, "editor", "helper", 0) },
               kT0 + seconds(1));
    EXPECT_FALSE(use.isMeasuring());
    const auto rows = use.rows();
    ASSERT_EQ(rows.size(), 1u);
    const AppDiskUse::Row expected { "app:snap.editor",
                                     "editor",
                                     ProcessGroup::Kind::app,
                                     std::nullopt,
                                     std::nullopt,
                                     3,
                                     0,
                                     32'000,
                                     { { "editor", 1, 0, 32'000 }, { "helper", 2, 0, 0 } } };
    EXPECT_EQ(rows[0], expected);
}

TEST(AppDiskUse, RateThreshold)
{
    for (const auto &[written, shown] : { std::pair<std::uint64_t, bool> { 15'999, false }, { 16'000, true } }) {
        AppDiskUse use;
        use.record({ snapProcess(10, "a", "a", 0) }, kT0);
        use.record({ snapProcess(10, "a", "a", written * 2) }, kT0 + seconds(2));
        EXPECT_EQ(use.rows().size(), shown ? 1u : 0u) << written;
    }
}

TEST(AppDiskUse, OnlyTheLastThreeIntervalsCount)
{
    AppDiskUse use;
    use.record({ snapProcess(10, "a", "a", 0), snapProcess(20, "b", "b", 0) }, kT0);
    // First interval: only b moves bytes; then b ends and a keeps writing.
    use.record({ snapProcess(10, "a", "a", 50'000), snapProcess(20, "b", "b", 900'000) }, kT0 + seconds(1));
    EXPECT_EQ(rowIds(use), (std::vector<std::string> { "app:snap.b", "app:snap.a" }));
    for (int i = 2; i <= 4; ++i)
        use.record({ snapProcess(10, "a", "a", 50'000u * static_cast<unsigned>(i)) }, kT0 + seconds(i));
    EXPECT_EQ(rowIds(use), (std::vector<std::string> { "app:snap.a" }));
    EXPECT_DOUBLE_EQ(use.rows()[0].written, 50'000);
}

TEST(AppDiskUse, NewOrResetProcessesCountFromTheirNextBatch)
{
    AppDiskUse use;
    use.record({ snapProcess(10, "a", "a", 1'000'000), snapProcess(11, "b", "b", 1'000'000) }, kT0);
    // pid 10 was reused by a new process (new start time); pid 11's counters went down; pid 12 is new.
    use.record({ snapProcess(10, "a", "a", 9'000'000, 0, 555), snapProcess(11, "b", "b", 10),
                 snapProcess(12, "c", "c", 9'000'000) },
               kT0 + seconds(1));
    EXPECT_TRUE(use.rows().empty());
    EXPECT_FALSE(use.isMeasuring());
    use.record({ snapProcess(10, "a", "a", 9'100'000, 0, 555), snapProcess(11, "b", "b", 100'010),
                 snapProcess(12, "c", "c", 9'100'000) },
               kT0 + seconds(2));
    // Over two seconds of intervals each moved 100,000 bytes: 50,000 per second.
    const auto rows = use.rows();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto &row : rows)
        EXPECT_DOUBLE_EQ(row.written, 50'000) << row.id;
}

TEST(AppDiskUse, OrderLimitAndExclusion)
{
    AppDiskUse use(std::optional<std::int32_t>(99), 1);
    const auto batch = [](std::uint64_t w) {
        return std::vector<ProcessSample> { snapProcess(10, "alpha", "alpha", w), snapProcess(20, "Beta", "Beta", w),
                                            snapProcess(99, "self", "self", w * 100) };
    };
    use.record(batch(0), kT0);
    use.record(batch(100'000), kT0 + seconds(1));
    // Equal rates: names compare by code point, so "Beta" comes before "alpha".
    EXPECT_EQ(rowIds(use), (std::vector<std::string> { "app:snap.Beta" }));

    AppDiskUse all(std::optional<std::int32_t>(99));
    all.record(batch(0), kT0);
    all.record(batch(100'000), kT0 + seconds(1));
    EXPECT_EQ(rowIds(all), (std::vector<std::string> { "app:snap.Beta", "app:snap.alpha" }));
}

// A parent's counters take in what the children it reaped wrote: the live table does not show those
// bytes a second time under the parent.
TEST(AppDiskUse, AReapedChildsBytesAreNotTheParentsToo)
{
    AppDiskUse use;
    ProcessSample child = snapProcess(31, "tool", "tool", 0);
    child.parentPID = 30;
    use.record({ snapProcess(30, "shell", "shell", 0), child }, kT0);
    child.writtenBytes = 4'000'000;
    use.record({ snapProcess(30, "shell", "shell", 0), child }, kT0 + seconds(1));
    // The child ended and was reaped: its 4 MB are now in the parent's counters, and it wrote 1 MB more.
    use.record({ snapProcess(30, "shell", "shell", 5'000'000) }, kT0 + seconds(2));
    const auto rows = use.rows();
    ASSERT_EQ(rowIds(use), (std::vector<std::string> { "app:snap.tool", "app:snap.shell" }));
    EXPECT_DOUBLE_EQ(rows[0].written, 2'000'000);
    EXPECT_DOUBLE_EQ(rows[1].written, 500'000);
}
