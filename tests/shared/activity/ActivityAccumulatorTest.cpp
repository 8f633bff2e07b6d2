/*
 * Feeds running disk totals with made-up times to an ActivityAccumulator and checks the per-minute
 * lists it returns. Scenario rows go through run(), which records the steps in order and reads the
 * activity once at the end; the order matters, since a step is measured against the one before it.
 * Further tests cover used space, restoring a stored DiskActivity against a given current time,
 * and the totals and freshness that DiskActivity works out itself.
 */
#include "shared/activity/ActivityAccumulator.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace sorvik;
using namespace std::chrono;

namespace {

using Used = std::optional<std::uint64_t>;

// 10:00:00 UTC on some day; steps are given in seconds from it.
const system_clock::time_point kTen = system_clock::time_point(hours(24 * 20'000 + 10));

// The byte counts are running totals, not amounts per step: 1000 followed by 1600 means 600 bytes
// read.
struct Step
{
    int second;
    std::uint64_t read;
    std::uint64_t written;
    Used used = std::nullopt;
};

struct Scenario
{
    const char *name;
    std::vector<Step> steps;
    std::vector<std::uint64_t> reads; // empty: no activity at all
    std::vector<std::uint64_t> writes;
    int lastMinute = 0; // minutes after 10:00
};

DiskActivity run(ActivityAccumulator acc, const std::vector<Step> &steps)
{
    for (const auto &s : steps)
        acc.record({ kTen + seconds(s.second), s.read, s.written, s.used });
    return acc.activity().value_or(DiskActivity {});
}

std::vector<std::uint64_t> zerosThen(std::size_t zeros, std::uint64_t last)
{
    std::vector<std::uint64_t> v(zeros, 0);
    v.push_back(last);
    return v;
}

} // namespace

TEST(ActivityAccumulator, FoldsReadingsIntoMinutes)
{
    std::vector<Step> hourly; // one reading a minute for 61 minutes, 5 bytes read each
    // m runs from 0 to 61, which is 62 readings: the first sets the base and the other 61 fill
    // minutes 1 to 61. Only 60 entries are kept, so minute 1 falls out and 61 is the last minute.
    for (int m = 0; m <= 61; ++m)
        hourly.push_back({ m * 60 + 30, 1000 + 5u * static_cast<unsigned>(m), 0 });

    // A difference goes whole to the minute of the later reading, if the two are at most 180 s
    // apart. In the skipped-minute row the readings fall in minutes 0, 1, 1 and 3: 600 + 10 goes
    // to minute 1, minute 2 is filled with 0, and minute 3 gets 100. At 181 s the bytes are
    // dropped but the minutes are still filled. With the clock set back, 10 + 7 + 3 all land in
    // minute 1.
    const Scenario scenarios[] = {
        { "first reading counts nothing", { { 30, 1000, 100 } }, {}, {}, 0 },
        { "second reading is the first delta", { { 30, 1000, 100 }, { 90, 1600, 160 } }, { 600 }, { 60 }, 1 },
        { "same minute adds up", { { 30, 1000, 100 }, { 90, 1600, 160 }, { 110, 1610, 161 } }, { 610 }, { 61 }, 1 },
        { "skipped minute gets zero",
          { { 30, 1000, 100 }, { 90, 1600, 160 }, { 110, 1610, 161 }, { 200, 1710, 161 } },
          { 610, 0, 100 },
          { 61, 0, 0 },
          3 },
        { "exactly 180 s apart counts", { { 0, 0, 0 }, { 180, 50, 5 } }, { 0, 0, 50 }, { 0, 0, 5 }, 3 },
        { "181 s apart counts nothing", { { 0, 0, 0 }, { 181, 50, 5 } }, { 0, 0, 0 }, { 0, 0, 0 }, 3 },
        { "counters going down count nothing",
          { { 0, 100, 100 }, { 60, 200, 200 }, { 120, 50, 300 } },
          { 100, 0 },
          { 100, 0 },
          2 },
        { "clock set back adds to the newest minute",
          { { 0, 0, 0 }, { 90, 10, 1 }, { 90 - 300, 17, 2 }, { 150 - 300, 20, 3 } },
          { 20 },
          { 3 },
          1 },
        { "75 minutes later: an hour of zeros",
          { { 0, 0, 0 }, { 60, 9, 9 }, { 60 + 75 * 60, 99, 99 } },
          std::vector<std::uint64_t>(60, 0),
          std::vector<std::uint64_t>(60, 0),
          76 },
        { "61st minute drops the oldest", hourly, std::vector<std::uint64_t>(60, 5), std::vector<std::uint64_t>(60, 0),
          61 },
        { "no entries yet, next reading three minutes on",
          { { 10, 0, 0 }, { 185, 7, 0 } },
          zerosThen(2, 7),
          zerosThen(2, 0),
          3 },
    };
    for (const auto &s : scenarios) {
        const auto activity = run(ActivityAccumulator(), s.steps);
        EXPECT_EQ(activity.read, s.reads) << s.name;
        EXPECT_EQ(activity.written, s.writes) << s.name;
        // Without activity lastMinute holds no result, so the row's 0 is not compared.
        if (!s.reads.empty()) {
            EXPECT_EQ(activity.lastMinute, kTen + minutes(s.lastMinute)) << s.name;
        }
    }
}

TEST(ActivityAccumulator, UsedSpaceIsTheLastReadingOfEachMinute)
{
    ActivityAccumulator acc;
    acc.record({ kTen + seconds(10), 0, 0, 500 });
    EXPECT_FALSE(acc.activity()); // the first reading sets only the base
    acc.record({ kTen + seconds(70), 1, 1, 510 });
    acc.record({ kTen + seconds(100), 2, 2, 520 });
    acc.record({ kTen + seconds(110), 3, 3, std::nullopt }); // no figure: keeps 520
    acc.record({ kTen + seconds(130), 4, 4, std::nullopt }); // new minute starts without one
    auto activity = acc.activity();
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->used, (std::vector<Used> { 520, std::nullopt }));

    // When no reading carries a figure, the whole list is absent, not a list of empty entries, and
    // the JSON has no such key.
    ActivityAccumulator none;
    none.record({ kTen, 0, 0 });
    none.record({ kTen + seconds(60), 5, 5 });
    ASSERT_TRUE(none.activity());
    EXPECT_FALSE(none.activity()->used);
    EXPECT_EQ(toJson(*none.activity()).dump().find("used"), std::string::npos);
}

TEST(ActivityAccumulator, RestoresOnlyTheLastHour)
{
    std::vector<std::uint64_t> sixty(60);
    std::iota(sixty.begin(), sixty.end(), 1); // 1..60, the last entry at lastMinute
    const auto stored = [&](int lastMinuteFromNow, std::optional<std::vector<Used>> used = std::nullopt) {
        DiskActivity a;
        a.updatedAt = kTen + minutes(lastMinuteFromNow) + seconds(20);
        a.lastMinute = kTen + minutes(lastMinuteFromNow);
        a.read = sixty;
        a.written = sixty;
        a.used = std::move(used);
        return a;
    };
    const auto now = kTen + seconds(30);

    // Five minutes old: the five oldest minutes fall out of the window.
    auto five = ActivityAccumulator(stored(-5), now).activity();
    // The window at 10:00 starts at 09:01, while the stored list covers 08:56 to 09:55. Entries 1
    // to 5 go, 6 to 60 stay, and the minutes since 09:55 are not yet filled in.
    ASSERT_TRUE(five);
    EXPECT_EQ(five->read.size(), 55u);
    EXPECT_EQ(five->read.front(), 6u);
    EXPECT_EQ(five->lastMinute, kTen - minutes(5));
    EXPECT_EQ(five->updatedAt, stored(-5).updatedAt);

    EXPECT_FALSE(ActivityAccumulator(stored(-60), now).activity());
    EXPECT_FALSE(ActivityAccumulator(std::nullopt, now).activity());

    // The clock went back: entries after the current minute are dropped.
    auto ahead = ActivityAccumulator(stored(+3), now).activity();
    ASSERT_TRUE(ahead);
    // Entries 58 to 60 stand for 10:01 to 10:03; 57 is the one for 10:00.
    EXPECT_EQ(ahead->read.back(), 57u);
    EXPECT_EQ(ahead->lastMinute, kTen);

    // A used list that does not line up with the counters is not trusted.
    auto misaligned = ActivityAccumulator(stored(0, std::vector<Used> { 1, 2 }), now).activity();
    ASSERT_TRUE(misaligned);
    EXPECT_FALSE(misaligned->used);

    // The first reading after a restore counts nothing but refreshes the minute's used space.
    std::vector<Used> used(60, std::nullopt);
    ActivityAccumulator restored(stored(0, used), now);
    restored.record({ now, 999, 999, 4242 });
    EXPECT_EQ(restored.activity()->read.back(), 60u);
    EXPECT_EQ(restored.activity()->used->back(), Used(4242));
}

TEST(DiskActivity, TotalsFreshnessAndUsedSamples)
{
    DiskActivity a;
    a.updatedAt = kTen;
    a.lastMinute = kTen;
    a.read = std::vector<std::uint64_t>(61, 1);
    a.read.front() = 1000; // the 61st entry back is outside the hour
    a.written = { UINT64_MAX, UINT64_MAX };
    EXPECT_EQ(a.readTotal(), 60u);
    // The sum stops at the maximum; wrapping would give UINT64_MAX - 1.
    EXPECT_EQ(a.writtenTotal(), UINT64_MAX);
    EXPECT_EQ(DiskActivity {}.readTotal(), 0u);

    // The 180 s limit is inclusive, and a date 30 s ahead of now still counts as fresh.
    const std::pair<int, bool> freshness[] = { { 180, true }, { 181, false }, { -30, true } };
    for (const auto &[age, fresh] : freshness)
        EXPECT_EQ(a.isFresh(kTen + seconds(age)), fresh) << age;

    a.used = std::vector<Used> { std::nullopt, 5, std::nullopt, 7 };
    // The last of the four entries belongs to 10:00, so index 1 is 09:58; entries without a figure
    // are skipped.
    EXPECT_EQ(a.usedSamples(), (std::vector<UsedSample> { { kTen - minutes(2), 5 }, { kTen, 7 } }));

    // A damaged file may hold any date a file date accepts; the oldest is centuries stale, not fresh.
    const auto damaged = json::decodeText<DiskActivity>(
        R"({"schema":1,"updatedAt":-9e9,"lastMinute":-9e9,"read":[1],"written":[1]})");
    // The date lies about 10.7 billion seconds before kTen. A signed 64-bit count of nanoseconds
    // holds about 9.2 billion seconds, so on such a clock a plain subtraction would overflow.
    EXPECT_FALSE(damaged.isFresh(kTen));
}
