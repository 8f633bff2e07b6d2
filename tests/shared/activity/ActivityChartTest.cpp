/*
 * Checks the series that ActivityChart builds for the minute, hour, day, week and month ranges:
 * its points, totals, labels and slot count. The tests go through chart(), which supplies the
 * calendar and a default time and leaves the sources a test does not name empty, so a range can be
 * tried against one source at a time. The last test covers the remainder and the range names.
 */
#include "shared/activity/ActivityChart.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono;
using SystemTime = system_clock::time_point;

namespace {

const ActivityCalendar kBerlin("Europe/Berlin", "en_US");

// Adds elapsed hours to local midnight, which is not the same as a wall-clock hour on a day when
// the clocks change.
SystemTime local(int y, int mo, int d, int h = 0)
{
    return *kBerlin.date(y, mo, d) + hours(h);
}

const SystemTime kNow = local(2025, 3, 10, 15) + minutes(20);

ActivitySeries chart(ActivityRange range, const std::vector<LiveRates::Rate> &rates = {},
                     const std::optional<DiskActivity> &minutes = std::nullopt,
                     const std::optional<HourlyActivity> &hourly = std::nullopt,
                     const std::vector<DailyActivity::Day> &days = {}, SystemTime now = kNow)
{
    return ActivityChart::series(range, rates, minutes, hourly, days, now, kBerlin);
}

} // namespace

TEST(ActivityChart, MinuteShowsLiveRates)
{
    std::vector<LiveRates::Rate> rates;
    for (int i = 0; i < 28; ++i)
        rates.push_back({ double(i), double(2 * i) });
    const auto s = chart(ActivityRange::minute, rates);
    ASSERT_EQ(s.points.size(), 28u);
    // 28 rates 2 s apart span 27 gaps, or 54 s.
    EXPECT_EQ(s.points.front().date, kNow - seconds(54));
    EXPECT_EQ(s.points.back().date, kNow);
    // For rates the headline figure is the newest value, 27, not the sum of 0 to 27, which would
    // be 378.
    EXPECT_EQ(s.read, 27);
    EXPECT_EQ(s.written, 54);
    EXPECT_TRUE(s.isRate);
    EXPECT_EQ(s.style, ActivitySeries::Style::area);

    const auto empty = chart(ActivityRange::minute);
    EXPECT_TRUE(empty.points.empty());
    EXPECT_EQ(empty.read, 0);
    EXPECT_EQ(empty.slotCount, 28);
    EXPECT_EQ(empty.labels, (std::vector<std::string> { "1 min ago", "Now" }));
    EXPECT_EQ(empty.floor, ActivityChart::floor);
}

TEST(ActivityChart, HourUsesAFreshMinuteFile)
{
    DiskActivity file;
    file.lastMinute = kNow - minutes(1);
    file.read = std::vector<std::uint64_t>(61, 2); // the oldest of 61 is left out
    file.written = std::vector<std::uint64_t>(60, 3);
    file.updatedAt = kNow - seconds(180);
    const auto s = chart(ActivityRange::hour, {}, file);
    ASSERT_EQ(s.points.size(), 60u);
    EXPECT_EQ(s.points.back().date, file.lastMinute);
    EXPECT_EQ(s.points.front().date, file.lastMinute - minutes(59));
    EXPECT_EQ(s.read, 120);
    EXPECT_EQ(s.written, 180);
    EXPECT_FALSE(s.isRate);
    EXPECT_EQ(s.title, "Last hour");

    // At 180 s old the file is still drawn; one second more and it gives neither points nor
    // totals.
    file.updatedAt = kNow - seconds(181);
    const auto stale = chart(ActivityRange::hour, {}, file);
    EXPECT_TRUE(stale.points.empty());
    EXPECT_EQ(stale.written, 0);
}

TEST(ActivityChart, DayAndWeekFromHours)
{
    const auto none = chart(ActivityRange::day);
    // Without an hourly record the day still has 24 points and a total of 0, unlike the hour
    // range, which stays empty.
    ASSERT_EQ(none.points.size(), 24u);
    EXPECT_EQ(none.points.front().date, kNow - hours(23));
    EXPECT_EQ(none.points.back().date, kNow);
    EXPECT_EQ(none.written, 0);
    // ICU puts a narrow no-break space before the day period.
    EXPECT_EQ(none.labels,
              (std::vector<std::string> { "3\u202FPM", "9\u202FPM",
                                          "3\u202F"
                                          "AM",
                                          "9\u202F"
                                          "AM",
                                          "Now" }));

    HourlyActivity hourly;
    // Listed newest first: an entry is placed by its hour key, not by its position.
    hourly.hours = { { "2025-03-10T15", 7, 9 }, { "2025-03-09T10", 100, 100 } };
    const auto current = chart(ActivityRange::day, {}, std::nullopt, hourly);
    EXPECT_EQ(current.points.back().read, 7);
    EXPECT_EQ(current.read, 7); // 10:00 yesterday is more than 24 hours ago
    EXPECT_EQ(current.written, 9);

    const auto week = chart(ActivityRange::week, {}, std::nullopt, hourly);
    EXPECT_EQ(week.points.size(), 168u);
    EXPECT_EQ(week.read, 107);
    // 10 March 2025 is a Monday, so the six days before it run from Tuesday to Sunday.
    EXPECT_EQ(week.labels, (std::vector<std::string> { "Tue", "Wed", "Thu", "Fri", "Sat", "Sun", "Today" }));

    // The day the clocks go back has 25 hours; its repeated hour is drawn once.
    const auto fallBack = chart(ActivityRange::day, {}, std::nullopt, std::nullopt, {}, local(2025, 10, 26, 23));
    // 23 elapsed hours after midnight is 22:00 winter time. The 24 hours up to then hold the local
    // hours 00 to 22 with 02 twice, which leaves 23 points for 24 slots.
    EXPECT_EQ(fallBack.points.size(), 23u);
    EXPECT_EQ(fallBack.slotCount, 24);
}

TEST(ActivityChart, MonthFromDays)
{
    const std::vector<DailyActivity::Day> days = {
        { "2025-03-10", 1, 1 }, { "2025-03-10", 5, 6 }, { "2025-02-09", 50, 50 }, { "2025-02-10", 2, 2 }
    };
    const auto s = chart(ActivityRange::month, {}, std::nullopt, std::nullopt, days);
    // Thirty days ending on 10 March begin on 9 February, so the entry for that day still counts.
    ASSERT_EQ(s.points.size(), 30u);
    EXPECT_EQ(s.points.front().date, local(2025, 2, 9));
    EXPECT_EQ(s.points.back().date, local(2025, 3, 10));
    // DailyActivity::bars adds such entries up instead.
    EXPECT_EQ(s.points.back().read, 5); // the later entry of a repeated day
    EXPECT_EQ(s.read, 5 + 50 + 2);
    EXPECT_EQ(s.labels, (std::vector<std::string> { "Feb 10", "Feb 17", "Feb 24", "Mar 3", "Today" }));
}

TEST(ActivityChart, RemainderAndRanges)
{
    struct Case
    {
        std::uint64_t total;
        std::vector<std::uint64_t> listed;
        std::optional<std::uint64_t> remainder;
    };
    // Small remainders are left out: 2,000,000 and exactly 1,000,000 are returned, 500,000 is not.
    // In the last row a wrapping sum would be 4 and leave a huge false remainder.
    const Case cases[] = {
        { 5'000'000, { 1'000'000, 2'000'000 }, 2'000'000 },
        { 5'000'000, { 4'500'000 }, std::nullopt },
        { 5'000'000, { 6'000'000 }, std::nullopt },
        { 0, {}, std::nullopt },
        { 1'000'000, {}, 1'000'000 },
        { UINT64_MAX, { UINT64_MAX, 5 }, std::nullopt }, // the listed sum saturates instead of wrapping
    };
    for (const auto &c : cases)
        EXPECT_EQ(ActivityChart::remainder(c.total, c.listed), c.remainder) << c.total;

    // Raw names are matched by exact case.
    EXPECT_FALSE(activityrange::fromRaw("Hour"));
    EXPECT_EQ(activityrange::fromRaw("week"), ActivityRange::week);
    EXPECT_EQ(activityrange::title(ActivityRange::month), "Month");
}
