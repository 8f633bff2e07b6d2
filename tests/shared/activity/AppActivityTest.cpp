#include "shared/activity/AppActivity.h"
#include "shared/activity/GroupDeltas.h"
#include "shared/files/SharedFiles.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono;

namespace {

const ActivityCalendar kZurich("Europe/Zurich", "en_US");

system_clock::time_point local(int y, int mo, int d, int h = 12)
{
    return *kZurich.date(y, mo, d) + hours(h);
}

ProcessSample sample(std::int32_t pid, std::uint64_t read, std::uint64_t written, std::uint64_t start = 7)
{
    ProcessSample s;
    s.pid = pid;
    s.responsiblePID = pid;
    s.startTime = start;
    s.readBytes = read;
    s.writtenBytes = written;
    return s;
}

ProcessGroup group(std::string id)
{
    return { id, id, ProcessGroup::Kind::tool, std::nullopt, std::nullopt };
}

AppActivity::Group stored(std::string id, std::uint64_t read, std::uint64_t written)
{
    return { id, id, "tool", std::nullopt, std::nullopt, read, written };
}

} // namespace

TEST(GroupDeltas, BytesPerGroupSinceThePreviousPass)
{
    const std::map<std::int32_t, ProcessGroup> groups = { { 1, group("tool:a") },
                                                          { 2, group("tool:b") },
                                                          { 3, group("tool:a") },
                                                          { 4, group("tool:c") },
                                                          { 5, group("tool:d") } };
    GroupDeltas deltas;
    EXPECT_TRUE(deltas
                    .next({ sample(1, 0, 0), sample(2, 0, 0), sample(3, 0, 0), sample(4, 9, 9), sample(5, 0, 0),
                            sample(6, 0, 0) },
                          groups)
                    .empty());

    const auto changes = deltas.next(
        {
            sample(2, 0, 4096), // wrote 4096, read nothing more
            sample(1, 0, 100), // two processes of one group add up,
            sample(3, 0, 50), // placed where the first of them stands
            sample(4, 5, 20), // read counter went down: not counted
            sample(5, 1, 1, 99), // pid reused by a process started since: counted from its start
            sample(6, 1, 1), // no group: not counted
            sample(7, 1, 1), // not seen before, yet started before the previous pass: not counted
        },
        groups);
    EXPECT_EQ(changes,
              (std::vector<GroupDeltas::Change> {
                  { group("tool:b"), 0, 4096 }, { group("tool:a"), 0, 150 }, { group("tool:d"), 1, 1 } }));

    // The reused pid and the reset counters count from this pass on; a pid seen twice keeps the later sample.
    const auto next =
        deltas.next({ sample(5, 3, 1, 99), sample(4, 6, 20), sample(2, 0, 1), sample(2, 0, 5000) }, groups);
    EXPECT_EQ(next,
              (std::vector<GroupDeltas::Change> {
                  { group("tool:d"), 2, 0 }, { group("tool:c"), 1, 0 }, { group("tool:b"), 0, 5000 - 4096 } }));
    EXPECT_EQ(deltas.next({ sample(2, 0, 5001) }, groups),
              (std::vector<GroupDeltas::Change> { { group("tool:b"), 0, 1 } }));
}

TEST(AppActivity, KeepsFortyGroupsPerDay)
{
    std::vector<AppActivity::Group> incoming;
    for (int i = 0; i < 41; ++i)
        incoming.push_back(
            stored("tool:" + std::string(1, static_cast<char>('A' + i)), 0, 100u + static_cast<unsigned>(i)));
    incoming[5].written = 100; // ties with tool:A; the smaller id wins the tie
    AppActivity activity;
    activity.record(incoming, local(2025, 3, 5), kZurich);
    ASSERT_EQ(activity.days.size(), 1u);
    const auto &groups = activity.days[0].groups;
    ASSERT_EQ(groups.size(), AppActivity::maxGroups);
    EXPECT_EQ(groups.front().id, "tool:" + std::string(1, 'A' + 40)); // largest first after an overflow
    EXPECT_EQ(groups[38].id, "tool:B");
    EXPECT_EQ(groups[39].id, "tool:A"); // tool:F, equally large, is dropped
    EXPECT_TRUE(std::none_of(groups.begin(), groups.end(), [](const auto &g) { return g.id == "tool:F"; }));
    EXPECT_EQ(activity.updatedAt, local(2025, 3, 5));
}

TEST(AppActivity, AddsToTheDayAndTrimsOldDays)
{
    AppActivity activity;
    activity.days = { { "2025-03-06", { stored("tool:old", 1, 1) } }, { "2025-03-07", {} } };
    activity.record({ stored("tool:a", 10, 10), stored("tool:b", 5, 5) }, local(2025, 4, 10, 9), kZurich);

    auto renamed = stored("tool:a", UINT64_MAX - 10, 1);
    renamed.name = "A (new name)";
    renamed.host = "Terminal";
    activity.record({ stored("tool:c", 1, 1), renamed }, local(2025, 4, 10, 18), kZurich);
    ASSERT_EQ(activity.days.size(), 2u);
    EXPECT_EQ(activity.days[0].day, "2025-03-07"); // 34 days before 10 April stays, 6 March goes
    auto merged = renamed;
    merged.read = UINT64_MAX;
    merged.written = 11;
    EXPECT_EQ(activity.days[1].groups,
              (std::vector<AppActivity::Group> { merged, stored("tool:b", 5, 5), stored("tool:c", 1, 1) }));

    // An empty pass still creates the day.
    activity.record({}, local(2025, 4, 11), kZurich);
    EXPECT_EQ(activity.days.back().day, "2025-04-11");
    EXPECT_TRUE(activity.days.back().groups.empty());
}

TEST(AppActivity, ActivityFilesAreGuarded)
{
    test::TempDir dir;
    const SharedFiles files { dir.path() };

    AppActivity apps;
    apps.record({ stored("tool:a", 1, 2) }, local(2025, 3, 5), kZurich);
    ASSERT_FALSE(files.write(apps));
    EXPECT_EQ(files.readAppActivity(), apps);
    EXPECT_EQ(test::readFile(dir / "app-activity.json").find("path"), std::string::npos);

    DailyActivity daily;
    daily.record({ local(2025, 3, 5), 1, 2 }, local(2025, 3, 1), kZurich);
    HourlyActivity hourly;
    hourly.record({ local(2025, 3, 5), 1, 2 }, local(2025, 3, 1), kZurich);
    ASSERT_FALSE(files.write(daily));
    ASSERT_FALSE(files.write(hourly));
    EXPECT_EQ(files.readDailyActivity(), daily);
    EXPECT_EQ(files.readHourlyActivity(), hourly);

    dir.write("hourly-activity.json", R"({"schema":2,"hours":[]})");
    const auto refused = files.write(hourly);
    ASSERT_TRUE(refused);
    EXPECT_EQ(std::get<SharedFiles::NewerFileError>(*refused),
              (SharedFiles::NewerFileError { "hourly-activity.json", 2 }));
    EXPECT_FALSE(files.readHourlyActivity());
    EXPECT_EQ(test::readFile(dir / "hourly-activity.json"), R"({"schema":2,"hours":[]})");

    // A damaged day file is moved aside and the monitor starts from an empty record.
    dir.write("daily-activity.json", R"({"schema":1,"days":[{"day":"2025-03-05"}]})");
    EXPECT_FALSE(files.readDailyActivity());
    EXPECT_TRUE(std::filesystem::exists(dir / "daily-activity.json.damaged"));
    EXPECT_FALSE(files.write(DailyActivity {}));
}
