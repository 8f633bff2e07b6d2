/*
 * Feeds timed counter readings with a boot time to DailyActivity and HourlyActivity and checks the
 * day and hour entries they keep. recordAll() passes readings through record() in order; a reading
 * is measured against the last one stored in the record and then takes its place. Both records
 * follow the same rules: the boot time must match, neither counter may go down, and a step into a
 * new day or hour may take at most 180 s. Further tests cover live days, bars, trimming, damaged
 * dates and the JSON forms.
 */
#include "shared/activity/DailyActivity.h"
#include "shared/activity/HourlyActivity.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono;
using SystemTime = system_clock::time_point;

namespace {

// A zone with daylight-saving time: clocks go back from 03:00 to 02:00 on 26 October 2025.
const ActivityCalendar kBerlin("Europe/Berlin", "en_US");

// Elapsed time is added to local midnight. On 26 October 2025 adding 3 hours or more gives a clock
// time one hour short, so the test for that day counts from a UTC time.
SystemTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return *kBerlin.date(y, mo, d) + hours(h) + minutes(mi) + seconds(s);
}

const SystemTime kBoot = local(2025, 3, 1, 7);

// A boot more than 10 s away from the previous one stands for a restart; smaller differences are
// taken as the same boot.
struct Reading
{
    SystemTime at;
    std::uint64_t read;
    std::uint64_t written;
    SystemTime boot = kBoot;
};

template<typename Record> Record recordAll(const std::vector<Reading> &readings, Record record = {})
{
    for (const auto &r : readings)
        record.record({ r.at, r.read, r.written }, r.boot, kBerlin);
    return record;
}

using Days = std::vector<DailyActivity::Day>;
using Hours = std::vector<HourlyActivity::Hour>;

} // namespace

TEST(DailyActivity, CountsEachDayOnlyAcrossSafeReadings)
{
    struct Case
    {
        const char *name;
        std::vector<Reading> readings;
        Days days;
    };
    // Bytes that cross midnight are not split: 23:59 to 00:01:30 is 150 s, so all 70 go to the new
    // day, while 23:58 to 00:03 is 300 s and gives an entry of 0. With a boot 10.5 s away the
    // second reading only sets a base, and the third counts 20 - 9 = 11. When the read counter
    // falls from 100 to 50, the rise in written bytes is dropped too, and the next reading counts
    // 60 - 50 and 210 - 200.
    const Case cases[] = {
        { "first reading makes an empty day", { { local(2025, 3, 5, 9, 15), 500, 500 } }, { { "2025-03-05", 0, 0 } } },
        { "a long pause inside one day is bridged",
          { { local(2025, 3, 5, 9, 15), 500, 500 }, { local(2025, 3, 5, 17, 40), 600, 550 } },
          { { "2025-03-05", 100, 50 } } },
        { "midnight within 180 s goes to the new day",
          { { local(2025, 3, 5, 23, 59), 0, 0 }, { local(2025, 3, 6, 0, 1, 30), 70, 7 } },
          { { "2025-03-05", 0, 0 }, { "2025-03-06", 70, 7 } } },
        { "midnight after a gap counts nothing",
          { { local(2025, 3, 5, 23, 58), 0, 0 }, { local(2025, 3, 6, 0, 3), 70, 7 } },
          { { "2025-03-05", 0, 0 }, { "2025-03-06", 0, 0 } } },
        { "boot 10 s away still counts",
          { { local(2025, 3, 5, 9), 0, 0 }, { local(2025, 3, 5, 10), 9, 9, kBoot + seconds(10) } },
          { { "2025-03-05", 9, 9 } } },
        { "boot 10.5 s away is a restart",
          { { local(2025, 3, 5, 9), 0, 0 },
            { local(2025, 3, 5, 10), 9, 9, kBoot - milliseconds(10'500) },
            { local(2025, 3, 5, 11), 20, 20, kBoot - milliseconds(10'500) } },
          { { "2025-03-05", 11, 11 } } },
        { "counters going down start a new base",
          { { local(2025, 3, 5, 9), 100, 100 },
            { local(2025, 3, 5, 10), 50, 200 },
            { local(2025, 3, 5, 11), 60, 210 } },
          { { "2025-03-05", 10, 10 } } },
        { "a reading at the same date counts nothing",
          { { local(2025, 3, 5, 9), 100, 100 }, { local(2025, 3, 5, 9), 150, 150 } },
          { { "2025-03-05", 0, 0 } } },
        { "clock set back: the earlier day goes in front, newer days stay",
          { { local(2025, 3, 5, 9), 0, 0 }, { local(2025, 3, 5, 10), 5, 5 }, { local(2025, 3, 3, 10), 9, 9 } },
          { { "2025-03-03", 0, 0 }, { "2025-03-05", 5, 5 } } },
    };
    for (const auto &c : cases) {
        const auto daily = recordAll<DailyActivity>(c.readings);
        EXPECT_EQ(daily.days, c.days) << c.name;
        // Checked for the rows that count nothing as well: if a refused reading did not become the
        // base, the next difference would start from counters that no longer fit.
        EXPECT_EQ(daily.last,
                  (DailyActivity::Counters { c.readings.back().at, c.readings.back().read, c.readings.back().written }))
            << c.name;
        EXPECT_EQ(daily.boot, c.readings.back().boot) << c.name;
        EXPECT_EQ(daily.updatedAt, c.readings.back().at) << c.name;
    }
}

TEST(DailyActivity, SaturatesAndTrimsByDate)
{
    DailyActivity daily;
    // Days are trimmed by date, not by number: 7 March is 34 days before 10 April and stays, 6
    // March is 35 and goes, though there are only three entries.
    daily.days = { { "2025-03-06", 1, 1 }, { "2025-03-07", 2, 2 }, { "2025-04-10", UINT64_MAX - 10, 0 } };
    daily.boot = kBoot;
    daily.last = DailyActivity::Counters { local(2025, 4, 10, 8), 0, 0 };
    daily.record({ local(2025, 4, 10, 9), 100, 3 }, kBoot, kBerlin);
    EXPECT_EQ(daily.days, (Days { { "2025-03-07", 2, 2 }, { "2025-04-10", UINT64_MAX, 3 } }));
}

TEST(DailyActivity, LiveDaysAddOnlyAContinuingReading)
{
    DailyActivity daily =
        recordAll<DailyActivity>({ { local(2025, 3, 5, 9), 0, 0 }, { local(2025, 3, 5, 10), 10, 10 } });
    const Days stored = daily.days;
    struct Case
    {
        const char *name;
        std::optional<CounterSample> live;
        std::optional<SystemTime> boot;
        Days expected;
    };
    // Only the first row adds: 15 - 10 and 30 - 10 on top of the stored 10 and 10 give 15 and 30.
    // The others break one condition each and return the stored days.
    const Case cases[] = {
        { "newer reading of the same boot",
          CounterSample { local(2025, 3, 5, 11), 15, 30 },
          kBoot,
          { { "2025-03-05", 15, 30 } } },
        { "right after midnight", CounterSample { local(2025, 3, 6, 0, 0, 10), 15, 30 }, kBoot, stored },
        { "no live reading", std::nullopt, kBoot, stored },
        { "no boot time", CounterSample { local(2025, 3, 5, 11), 15, 30 }, std::nullopt, stored },
        { "another boot", CounterSample { local(2025, 3, 5, 11), 15, 30 }, kBoot + minutes(5), stored },
        { "older than the last reading", CounterSample { local(2025, 3, 5, 9, 30), 15, 30 }, kBoot, stored },
    };
    for (const auto &c : cases)
        EXPECT_EQ(daily.liveDays(c.live, c.boot, kBerlin), c.expected) << c.name;
    // The live amounts must not enter the record itself, or the next record() would count them a
    // second time.
    EXPECT_EQ(daily.days, stored);

    // Midnight + 10 s after a reading at 10:00 is far more than 180 s: nothing is added, no empty day.
    daily.last->date = local(2025, 3, 5, 23, 59, 50);
    // The last reading is now 20 s before the live one, so the step over midnight counts: 6 March
    // gets 15 - 10 = 5 and 30 - 10 = 20, and 5 March keeps its 10.
    EXPECT_EQ(daily.liveDays(CounterSample { local(2025, 3, 6, 0, 0, 10), 15, 30 }, kBoot, kBerlin),
              (Days { { "2025-03-05", 10, 10 }, { "2025-03-06", 5, 20 } }));
}

TEST(DailyActivity, BarsAndCountingSince)
{
    const SystemTime now = local(2025, 3, 10, 15);
    const Days days = { { "2025-03-08", 1, 80 }, { "2025-03-10", 1, 100 }, { "2025-03-10", 1, 5 } };
    const auto bars = DailyActivity::bars(days, 7, now, kBerlin);
    ASSERT_EQ(bars.size(), 7u);
    std::vector<std::optional<std::uint64_t>> written;
    for (const auto &b : bars)
        written.push_back(b.written);
    // The bars run from 4 to 10 March. Days before the first entry, 4 to 7, have no value, because
    // nothing was counted yet; 9 March lies after it and shows 0. The two entries for 10 March add
    // up to 105.
    EXPECT_EQ(written,
              (std::vector<std::optional<std::uint64_t>> { std::nullopt, std::nullopt, std::nullopt, std::nullopt, 80,
                                                           0, 105 }));
    EXPECT_EQ(bars.front().date, local(2025, 3, 4));
    EXPECT_TRUE(bars.back().isToday);
    EXPECT_FALSE(bars[5].isToday);
    for (const auto &b : DailyActivity::bars({}, 7, now, kBerlin))
        EXPECT_FALSE(b.written);
    EXPECT_TRUE(DailyActivity::bars(days, 0, now, kBerlin).empty());

    // The earliest date wins, wherever it stands in the list; a day text that is cut short or
    // names no real date gives no result.
    EXPECT_EQ(DailyActivity::countingSince({ { "2025-03-05", 0, 0 }, { "2025-02-28", 0, 0 } }, kBerlin),
              local(2025, 2, 28));
    EXPECT_FALSE(DailyActivity::countingSince({}, kBerlin));
    EXPECT_FALSE(DailyActivity::countingSince({ { "2025-03", 0, 0 } }, kBerlin));
    EXPECT_FALSE(DailyActivity::countingSince({ { "2025-02-30", 0, 0 } }, kBerlin));
}

TEST(HourlyActivity, CountsEachHourOnlyAcrossSafeReadings)
{
    struct Case
    {
        const char *name;
        std::vector<Reading> readings;
        Hours hours;
    };
    // The limit applies only across an hour boundary: 09:59:30 to 10:01 is 90 s and counts for the
    // new hour, 09:58 to 10:03 is 300 s and does not. A written counter that rose by 30 is ignored
    // when the read counter fell.
    const Case cases[] = {
        { "first reading makes an empty hour", { { local(2025, 3, 5, 9, 15), 5, 5 } }, { { "2025-03-05T09", 0, 0 } } },
        { "a 40-minute gap inside an hour is bridged",
          { { local(2025, 3, 5, 9, 15), 5, 5 }, { local(2025, 3, 5, 9, 55), 105, 55 } },
          { { "2025-03-05T09", 100, 50 } } },
        { "hour boundary within 180 s goes to the new hour",
          { { local(2025, 3, 5, 9, 59, 30), 0, 0 }, { local(2025, 3, 5, 10, 1), 8, 4 } },
          { { "2025-03-05T09", 0, 0 }, { "2025-03-05T10", 8, 4 } } },
        { "hour boundary after a gap counts nothing",
          { { local(2025, 3, 5, 9, 58), 0, 0 }, { local(2025, 3, 5, 10, 3), 8, 4 } },
          { { "2025-03-05T09", 0, 0 }, { "2025-03-05T10", 0, 0 } } },
        { "boot 11 s away is a restart",
          { { local(2025, 3, 5, 9, 10), 0, 0 }, { local(2025, 3, 5, 9, 20), 8, 4, kBoot + seconds(11) } },
          { { "2025-03-05T09", 0, 0 } } },
        { "read counter down, written up",
          { { local(2025, 3, 5, 9, 10), 10, 10 }, { local(2025, 3, 5, 9, 20), 8, 40 } },
          { { "2025-03-05T09", 0, 0 } } },
        { "clock set back one hour puts the hour in front",
          { { local(2025, 3, 5, 9, 10), 0, 0 }, { local(2025, 3, 5, 8, 20), 8, 4 } },
          { { "2025-03-05T08", 0, 0 }, { "2025-03-05T09", 0, 0 } } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(recordAll<HourlyActivity>(c.readings).hours, c.hours) << c.name;
}

TEST(HourlyActivity, RepeatedHourOfADaylightSavingDayIsOneEntry)
{
    // 26 October 2025: 02:00-03:00 happens twice, first in summer time (00:00 UTC), then in winter
    // time (01:00 UTC). Readings a minute apart across the change continue the same hour.
    const SystemTime firstPass = SystemTime(seconds(1'761'436'800)); // 2025-10-26 00:00 UTC = 02:00 CEST
    // The step from 02:00 to 02:58 winter time takes 58 minutes and counts only because both ends
    // have the key 2025-10-26T02: 10 + 20 gives 30. The last step is exactly 180 s, the longest
    // allowed across a boundary, and puts 31 - 30 = 1 into the next hour.
    const auto hourly = recordAll<HourlyActivity>({ { firstPass + minutes(58), 0, 0 },
                                                    { firstPass + minutes(60), 10, 1 }, // 02:00 CET
                                                    { firstPass + minutes(118), 30, 2 }, // 02:58 CET
                                                    { firstPass + minutes(121), 31, 3 } }); // 03:01 CET
    EXPECT_EQ(hourly.hours, (Hours { { "2025-10-26T02", 30, 2 }, { "2025-10-26T03", 1, 1 } }));

    // Local midnight to 23:00 is 24 hours on this 25-hour day: one day, and the pause is bridged.
    const auto daily = recordAll<DailyActivity>({ { firstPass - hours(2), 0, 0 }, { firstPass + hours(22), 50, 5 } });
    EXPECT_EQ(daily.days, (Days { { "2025-10-26", 50, 5 } }));
}

TEST(HourlyActivity, KeepsThe168NewestHours)
{
    std::vector<Reading> readings;
    for (int h = 0; h < 169; ++h)
        readings.push_back({ local(2025, 3, 1, 8) + hours(h), 0, 0 });
    auto hourly = recordAll<HourlyActivity>(readings);
    // 169 readings an hour apart run from 08:00 on 1 March to 08:00 on 8 March, and the first hour
    // goes. Entries with no bytes take up a place like the others.
    ASSERT_EQ(hourly.hours.size(), HourlyActivity::keptHours);
    EXPECT_EQ(hourly.hours.front().hour, "2025-03-01T09");

    // A reading from before every entry (clock set back) is the one trimmed again.
    hourly.record({ local(2025, 2, 1, 8), 0, 0 }, kBoot, kBerlin);
    EXPECT_EQ(hourly.hours.size(), HourlyActivity::keptHours);
    EXPECT_EQ(hourly.hours.front().hour, "2025-03-01T09");

    auto full = recordAll<HourlyActivity>({ { local(2025, 3, 5, 9), 0, 0 } });
    full.hours.back().read = UINT64_MAX - 10;
    full.record({ local(2025, 3, 5, 9, 1), 100, 0 }, kBoot, kBerlin);
    EXPECT_EQ(full.hours.back().read, UINT64_MAX);
}

// A damaged file may hold dates centuries away (a file date reaches some 285 years either side of 1970):
// such a reading or boot is never taken to continue into today.
TEST(DayAndHourActivity, ReadingsFromTheEdgesOfTheDateRangeDoNotContinue)
{
    const SystemTime now = local(2025, 3, 5, 9);
    const auto secondsText = [](SystemTime t) {
        return std::to_string(duration_cast<seconds>(t.time_since_epoch()).count());
    };
    // In a row one condition is broken and the other holds: the boot matches while the last
    // reading is ancient, or the last reading is a minute old while the boot is ancient. The
    // distance to such a date does not fit a signed 64-bit count of nanoseconds, and a wrapped
    // result must not pass for a short gap.
    const struct
    {
        const char *name;
        std::string boot;
        std::string lastDate;
    } cases[] = {
        { "a last reading centuries old", secondsText(kBoot), "-9e9" },
        { "a boot centuries old", "-9e9", secondsText(now - minutes(1)) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fields =
            R"("boot":)" + c.boot + R"(,"last":{"date":)" + c.lastDate + R"(,"read":0,"written":0})";
        auto daily = json::decodeText<DailyActivity>(R"({"schema":1,"days":[],)" + fields + "}");
        auto hourly = json::decodeText<HourlyActivity>(R"({"schema":1,"hours":[],)" + fields + "}");
        daily.record({ now, 5000, 5000 }, kBoot, kBerlin);
        hourly.record({ now, 5000, 5000 }, kBoot, kBerlin);
        EXPECT_EQ(daily.days, (Days { { "2025-03-05", 0, 0 } }));
        EXPECT_EQ(hourly.hours, (Hours { { "2025-03-05T09", 0, 0 } }));
    }
}

TEST(DayAndHourActivity, JsonForms)
{
    // Fields that are not set are left out of the text, but the list of days or hours is written
    // even when empty, and decoding fails without it.
    EXPECT_EQ(toJson(DailyActivity {}).dump(), R"({"schema":1,"days":[]})");
    EXPECT_EQ(toJson(HourlyActivity {}).dump(), R"({"schema":1,"hours":[]})");
    EXPECT_THROW(json::decodeText<DailyActivity>(R"({"schema":1})"), json::DecodeError);
    EXPECT_THROW(json::decodeText<HourlyActivity>(R"({"schema":1})"), json::DecodeError);

    const auto daily = recordAll<DailyActivity>({ { local(2025, 3, 5, 9), 1, 2 }, { local(2025, 3, 5, 9, 1), 5, 9 } });
    EXPECT_EQ(json::decodeText<DailyActivity>(toJson(daily).dump()), daily);
    const auto hourly =
        recordAll<HourlyActivity>({ { local(2025, 3, 5, 9), 1, 2 }, { local(2025, 3, 5, 9, 1), 5, 9 } });
    EXPECT_EQ(json::decodeText<HourlyActivity>(toJson(hourly).dump()), hourly);
}
