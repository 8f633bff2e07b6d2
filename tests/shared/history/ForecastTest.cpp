/*
 * Pins the limits of three calculations on recorded usage: which categories grew in a week, how
 * soon the disk fills, and how today's writes compare with a usual day. The clock is fixed at
 * kNow, and the inputs are built relative to it, so a case can sit one second or one byte either
 * side of a limit. Small builders make the histories and day lists, and tables pair them with the
 * expected result. The last test also ties the day keys of DailyActivity to those of UsualDay,
 * since the comparison works only if both agree.
 */
#include "shared/activity/DailyActivity.h"
#include "shared/activity/UsualDay.h"
#include "shared/history/FillForecast.h"
#include "shared/history/WeekGrowth.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono;

namespace {

const SystemTime kNow { seconds(1'797'431'400) }; // 2026-12-16 15:30 in Berlin
const FormatContext kBerlin { "en_US", "Europe/Berlin", kNow };

// No list and an empty list are different inputs: the first hides the growth section, the second
// says that nothing grew.
UsageHistory weekHistory(std::optional<std::vector<UsageHistory::CategoryChange>> categories, seconds age = seconds(0))
{
    UsageHistory h;
    h.writtenAt = kNow - age;
    UsageHistory::Change week;
    week.period = ChangePeriod::week;
    week.categories = std::move(categories);
    h.changes = { week };
    return h;
}

// Rows need growth of at least 100,000,000 bytes, run from largest to smallest and stop at three.
// The last member of a Row is the category's position in the summary: apps is 0, media is 1, and
// dev, which the summary lacks, has none.
TEST(WeekGrowthTest, Rules)
{
    using Row = WeekGrowth::Row;
    WidgetSummary summary;
    summary.categories = { { "apps", "Apps", 1 }, { "media", "Media", 1 } };
    // All five reach the minimum, so the limit of three is what drops Other and Media. Developer
    // and Documents tie at 300,000,000 and fall back to label order.
    const std::vector<UsageHistory::CategoryChange> five { { "dev", "Developer", 300'000'000 },
                                                           { "media", "Media", 100'000'000 },
                                                           { "apps", "Apps", 900'000'000 },
                                                           { "docs", "Documents", 300'000'000 },
                                                           { "other", "Other", 200'000'000 } };

    struct Case
    {
        const char *name;
        UsageHistory history;
        WeekGrowth growth;
    };
    const Case cases[] = {
        { "three of five, equal growth by label",
          weekHistory(five),
          { WeekGrowth::Kind::rows,
            { Row { "apps", "Apps", 900'000'000, 0 }, Row { "dev", "Developer", 300'000'000, std::nullopt },
              Row { "docs", "Documents", 300'000'000, std::nullopt } } } },
        { "86,400 s old still counts",
          weekHistory({ { { "media", "Media", 100'000'000 } } }, seconds(86'400)),
          { WeekGrowth::Kind::rows, { Row { "media", "Media", 100'000'000, 1 } } } },
        { "86,401 s old is hidden", weekHistory(five, seconds(86'401)), { WeekGrowth::Kind::hidden, {} } },
        { "no category list is hidden", weekHistory(std::nullopt), { WeekGrowth::Kind::hidden, {} } },
        { "empty category list is nothing",
          weekHistory(std::vector<UsageHistory::CategoryChange> {}),
          { WeekGrowth::Kind::nothing, {} } },
        { "shrinks never count",
          weekHistory({ { { "a", "A", 99'999'999 }, { "b", "B", -500'000'000 } } }),
          { WeekGrowth::Kind::nothing, {} } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(WeekGrowth::make(&c.history, &summary, kNow), c.growth) << c.name;
    EXPECT_EQ(WeekGrowth::make(nullptr, &summary, kNow).kind, WeekGrowth::Kind::hidden);
    // A history without a week change is treated like no history at all, and the summary may be
    // null too.
    UsageHistory noWeek;
    noWeek.writtenAt = kNow;
    EXPECT_EQ(WeekGrowth::make(&noWeek, nullptr, kNow).kind, WeekGrowth::Kind::hidden);
}

// A month change 30 days back, with the capacity chosen so the disk fills in `untilFull` seconds.
struct Forecast
{
    UsageHistory history;
    VolumeCapacity capacity;
};

// Used space now comes out as the 100 GB of a month ago plus the growth. For 604,800 s and 3 GB of
// growth, free is 604,800 × 3,000,000,000 / 2,592,000 = 700,000,000 bytes and the total 103.7 GB;
// dividing back gives exactly 604,800 s.
Forecast forecast(double untilFull, std::int64_t growth = 3'000'000'000, bool exact = true)
{
    constexpr std::int64_t kElapsed = 2'592'000;
    Forecast f;
    f.history.writtenAt = kNow;
    UsageHistory::Change month;
    month.period = ChangePeriod::month;
    month.exact = exact;
    month.usedBytesThen = 100'000'000'000;
    // The reference date is in milliseconds while kElapsed is in seconds, hence the factor at the
    // end.
    month.sinceUnixMs =
        static_cast<std::uint64_t>((duration_cast<seconds>(kNow.time_since_epoch()).count() - kElapsed)) * 1000;
    f.history.changes = { month };
    // free = untilFull × growth / elapsed, rounded up so the division lands on the boundary itself.
    f.capacity.freeBytes = static_cast<std::uint64_t>(std::ceil(untilFull * static_cast<double>(growth) / kElapsed));
    f.capacity.totalBytes = 100'000'000'000 + static_cast<std::uint64_t>(growth) + f.capacity.freeBytes;
    return f;
}

TEST(FillForecastTest, Bands)
{
    // Below one week there is no text. From there the time is rounded to whole weeks, with 1.5
    // going up to 2, until 4,838,400 s, which is eight weeks; months follow. The upper limit,
    // 63,120,384 s, is 24 months of 30.44 days and is itself already outside.
    const std::pair<double, std::optional<std::string>> cases[] = {
        { 604'799, std::nullopt },
        { 604'800, "At this pace, the disk fills in about 1 week." },
        { 1.5 * 604'800, "At this pace, the disk fills in about 2 weeks." },
        { 4'838'399, "At this pace, the disk fills in about 8 weeks." },
        { 4'838'400, "At this pace, the disk fills in about 2 months." },
        { 63'120'383, "At this pace, the disk fills in about 24 months." },
        { 63'120'384, std::nullopt },
    };
    for (const auto &[untilFull, text] : cases) {
        const auto f = forecast(untilFull);
        EXPECT_EQ(FillForecast::text(&f.history, f.capacity, kNow), text) << untilFull;
    }

    // 2,000,000 s is a little over three weeks and would normally give a text, so each of these is
    // silenced by its one changed input: growth one byte under 1 GB, an inexact change, or a
    // history one second older than three days.
    const auto slow = forecast(2'000'000, 999'999'999);
    EXPECT_EQ(FillForecast::text(&slow.history, slow.capacity, kNow), std::nullopt);
    const auto inexact = forecast(2'000'000, 3'000'000'000, false);
    EXPECT_EQ(FillForecast::text(&inexact.history, inexact.capacity, kNow), std::nullopt);
    auto stale = forecast(2'000'000);
    stale.history.writtenAt = kNow - seconds(259'201);
    EXPECT_EQ(FillForecast::text(&stale.history, stale.capacity, kNow), std::nullopt);
    EXPECT_EQ(FillForecast::text(&stale.history, std::nullopt, kNow), std::nullopt);
}

// Keys run on from firstDay within November, so firstDay plus the number of entries must not go
// past the 30th. The values keep the order given, which lets a case pass them unsorted.
std::vector<UsualDay::RecordedDay> days(const std::vector<std::uint64_t> &written, int firstDay = 1)
{
    std::vector<UsualDay::RecordedDay> result;
    for (std::size_t i = 0; i < written.size(); ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "2026-11-%02d", firstDay + static_cast<int>(i));
        result.push_back({ key, written[i] });
    }
    return result;
}

TEST(UsualDayTest, MedianAndJudgement)
{
    struct Case
    {
        const char *name;
        std::uint64_t today;
        std::vector<UsualDay::RecordedDay> days;
        UsualDay expected;
    };
    // Seven earlier days are needed before there is a median. The verdict comes from today divided
    // by the median, with a median of 0 replaced by 1: under 0.5 is less, 0.5 to 1.5 inclusive is
    // about, and above that is times. So 9 against 4 is 2.25, shown as 2.3, while 1 against 0 is
    // still about. An even count takes the mean of the middle two, rounded down: 3 and 4 give 3.
    // In the huge case those two are both UINT64_MAX, so adding them first would wrap.
    const Case cases[] = {
        { "six days are still counting", 5, days({ 1, 2, 3, 4, 5, 6 }), UsualDay::counting() },
        { "odd median", 10, days({ 40, 1, 30, 2, 20, 3, 10 }), UsualDay::about(10) },
        { "even median", 4, days({ 1, 1, 1, 3, 5, 9, 9, 9 }), UsualDay::about(4) },
        { "even median rounded down", 3, days({ 1, 1, 1, 3, 4, 9, 9, 9 }), UsualDay::about(3) },
        { "below half", 1, days({ 1, 1, 1, 3, 5, 9, 9, 9 }), UsualDay::less(4) },
        { "zero median, zero today", 0, days({ 0, 0, 0, 0, 0, 0, 0 }), UsualDay::less(0) },
        { "zero median divides by one", 1, days({ 0, 0, 0, 0, 0, 0, 0 }), UsualDay::about(0) },
        { "twice a zero median", 2, days({ 0, 0, 0, 0, 0, 0, 0 }), UsualDay::times(2.0, 0) },
        { "exactly half", 2, days({ 4, 4, 4, 4, 4, 4, 4 }), UsualDay::about(4) },
        { "exactly one and a half", 6, days({ 4, 4, 4, 4, 4, 4, 4 }), UsualDay::about(4) },
        { "ratio rounded half away from zero", 9, days({ 4, 4, 4, 4, 4, 4, 4 }), UsualDay::times(2.3, 4) },
        { "huge values do not overflow", UINT64_MAX,
          days({ UINT64_MAX, UINT64_MAX, UINT64_MAX, UINT64_MAX, UINT64_MAX - 2, UINT64_MAX, UINT64_MAX, UINT64_MAX }),
          UsualDay::about(UINT64_MAX) },
    };
    // These days lie 38 to 45 days before kNow and still count, so the window is measured in
    // recorded days and not in calendar days.
    for (const auto &c : cases)
        EXPECT_EQ(UsualDay::compare(c.today, c.days, kNow, kBerlin), c.expected) << c.name;
}

TEST(UsualDayTest, OnlyTheThirtyMostRecentEarlierDaysCount)
{
    // Forty earlier days: ten old ones of 1,000 bytes then thirty of 10; only the thirty count.
    std::vector<UsualDay::RecordedDay> forty;
    // Moving to the next month after 28 entries keeps every key a real date, from 2026-10-01 to
    // 2026-11-12, all before today.
    for (int i = 0; i < 40; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "2026-%02d-%02d", 10 + i / 28, 1 + i % 28);
        forty.push_back({ key, i < 10 ? 1000u : 10u });
    }
    std::reverse(forty.begin(), forty.end()); // the order of the list plays no part
    EXPECT_EQ(UsualDay::compare(10, forty, kNow, kBerlin), UsualDay::about(10));

    // Today's own entry and later ones are left out, with today taken in the caller's zone:
    // 23:30 UTC on the 16th is already the 17th in Berlin.
    auto week = days({ 5, 5, 5, 5, 5, 5, 5 }, 20);
    week.push_back({ "2026-12-17", 1'000'000 });
    const SystemTime lateEvening = kNow + hours(9);
    EXPECT_EQ(UsualDay::dayKey(lateEvening, kBerlin), "2026-12-17");
    EXPECT_EQ(UsualDay::compare(5, week, lateEvening, kBerlin), UsualDay::about(5));
    // The two pops remove the entry for the 17th and also one November day. With the new entry for
    // the 17th the list has seven again, but only six are earlier than today, so it is still
    // counting.
    week.pop_back();
    week.pop_back();
    week.push_back({ "2026-12-17", 5 });
    EXPECT_EQ(UsualDay::compare(5, week, lateEvening, kBerlin), UsualDay::counting());
}

// Days are stored under the monitor's keys and compared with today's: one key for both, whatever calendar
// the user's locale brings (a Buddhist year is 543 ahead, a Japanese era restarts its years).
TEST(UsualDayTest, TodayAndTheStoredDaysShareOneKeyInEveryCalendar)
{
    const std::pair<const char *, const char *> calendars[] = { { "th_TH", "Asia/Bangkok" },
                                                                { "ja_JP@calendar=japanese", "Asia/Tokyo" } };
    // At kNow it is 21:30 in Bangkok and 23:30 in Tokyo, so both zones are still on the 16th.
    // Neither changes its clocks, so each step of 24 hours lands on the day before.
    for (const auto &[locale, zone] : calendars) {
        SCOPED_TRACE(locale);
        const ActivityCalendar calendar(zone, locale);
        const FormatContext context { locale, zone, kNow };
        EXPECT_EQ(DailyActivity::key(kNow, calendar), "2026-12-16");
        EXPECT_EQ(UsualDay::dayKey(kNow, context), "2026-12-16");

        // Today's own entry, then six and seven earlier days of 10, 20, ... bytes.
        std::vector<UsualDay::RecordedDay> recorded { { DailyActivity::key(kNow, calendar), 1'000'000 } };
        for (int back = 1; back <= 6; ++back)
            recorded.push_back({ DailyActivity::key(kNow - hours(24 * back), calendar), 10u * back });
        EXPECT_EQ(UsualDay::compare(40, recorded, kNow, context), UsualDay::counting());
        recorded.push_back({ DailyActivity::key(kNow - hours(24 * 7), calendar), 70 });
        EXPECT_EQ(UsualDay::compare(40, recorded, kNow, context), UsualDay::about(40));
    }
}

} // namespace
