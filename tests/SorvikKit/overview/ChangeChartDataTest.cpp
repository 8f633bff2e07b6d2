// The change card's figures: baselines, points, the line cut at the baseline, bars and category rows.

#include "tests/SorvikKit/EngineFixture.h"

#include "SorvikKit/overview/ChangeCategories.h"
#include "SorvikKit/overview/ChangeChartData.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;
using Side = ChangeSegment::Side;

namespace {

const SystemTime kNow(1'800'000'000s); // a multiple of 300 s, at 08:00 UTC

// Builds count samples one minute apart, the newest at last, with used growing by one byte per
// sample. With count 61 the first lies exactly 60 minutes before last and holds 1000, the last one
// 1060.
std::vector<UsedSample> minutesUpTo(SystemTime last, int count, std::uint64_t firstUsed = 1000)
{
    std::vector<UsedSample> minutes;
    for (int i = 0; i < count; ++i)
        minutes.push_back({ last - std::chrono::minutes(count - 1 - i), firstUsed + static_cast<std::uint64_t>(i) });
    return minutes;
}

UsageHistory history(SystemTime writtenAt)
{
    // The recorded engine output is joined by a day entry dated 86,400 s before kNow, so the day
    // baseline has a known value. writtenAt sets the age of the history, which the baseline tests
    // vary.
    auto h = UsageHistory::fromEngineOutput(test::engineLine("history.json").dump(), writtenAt);
    h.changes.push_back({ ChangePeriod::day, 1'799'913'600'000ull, false, 17'000'000'000ull, std::nullopt, std::nullopt,
                          std::nullopt });
    return h;
}

UsagePoint at(std::int64_t seconds, std::uint64_t used)
{
    return { SystemTime(std::chrono::seconds(seconds)), used };
}

std::vector<std::int64_t> changesOf(const std::vector<ChangeBar> &bars)
{
    std::vector<std::int64_t> out;
    for (const auto &bar : bars)
        out.push_back(bar.changeBytes);
    return out;
}

} // namespace

TEST(ChangeChartData, HourBaselineIsTheMinuteNearestAnHourAgo)
{
    // Samples every minute up to now: the one exactly an hour ago wins.
    const auto minutes = minutesUpTo(kNow, 61);
    const auto base = ChangeChartData::baseline(std::nullopt, minutes, ChangePeriod::hour, kNow);
    ASSERT_TRUE(base);
    EXPECT_EQ(*base, (ChangeBaseline { 1000, true, 1'799'996'400'000ull }));

    // Two samples equally near: the earlier one.
    const std::vector<UsedSample> tie { { kNow - 3630s, 1 }, { kNow - 3570s, 2 } };
    EXPECT_EQ(ChangeChartData::baseline(std::nullopt, tie, ChangePeriod::hour, kNow)->usedThen, 1u);
}

TEST(ChangeChartData, BaselineFallsBackToAFreshEnoughHistory)
{
    // The oldest sample is 3299 s old, one second short of the 3300 s that the minutes must reach
    // back, so the history is asked instead. It counts up to an age of 2100 s for the hour and
    // 10,800 s for the day, limits included; one second more gives no baseline.
    const auto shortMinutes = std::vector<UsedSample> { { kNow - 3299s, 1 }, { kNow, 2 } };
    const auto hour = ChangeChartData::baseline(history(kNow - 2100s), shortMinutes, ChangePeriod::hour, kNow);
    EXPECT_EQ(hour, (ChangeBaseline { 18399000000ull, true, 1797394978211ull }));
    EXPECT_FALSE(ChangeChartData::baseline(history(kNow - 2101s), shortMinutes, ChangePeriod::hour, kNow));

    EXPECT_EQ(ChangeChartData::baseline(history(kNow - 10800s), {}, ChangePeriod::day, kNow)->usedThen,
              17'000'000'000ull);
    EXPECT_FALSE(ChangeChartData::baseline(history(kNow - 10801s), {}, ChangePeriod::day, kNow));
    EXPECT_FALSE(ChangeChartData::baseline(history(kNow), {}, ChangePeriod::week, kNow)); // no week entry
    EXPECT_FALSE(ChangeChartData::baseline(std::nullopt, {}, ChangePeriod::day, kNow));
}

TEST(ChangeChartData, HourPointsAreTheMinutesOfTheLastHour)
{
    // The samples reach back 4200 s, further than the window, so the older ones must fall away.
    // The window is a minute longer than the hour: 61 samples from 3660 s to 60 s ago, plus the
    // point for now, make 62. At one sample a minute it therefore holds one at or before the
    // hour's start.
    const auto minutes = minutesUpTo(kNow - 60s, 70);
    const auto points = ChangeChartData::points(std::nullopt, minutes, ChangePeriod::hour, 5000, kNow);
    ASSERT_EQ(points.size(), 62u); // kNow - 3660 s up to kNow - 60 s, then now
    EXPECT_EQ(points.front().date, kNow - 3660s);
    EXPECT_EQ(points.back(), (UsagePoint { kNow, 5000 }));

    // Minutes covering less than 3300 s give nothing, even with a history.
    const auto few = minutesUpTo(kNow, 55);
    // 55 samples leave 54 gaps, which is 3240 s.
    EXPECT_TRUE(ChangeChartData::points(history(kNow), few, ChangePeriod::hour, 5000, kNow).empty());
}

TEST(ChangeChartData, WeekPointsComeFromTheHistoryWindowInDateOrder)
{
    auto h = history(kNow);
    const auto ms = [](SystemTime t) {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
    };
    // The points are out of order and try both ends: the week's window opens 691,200 s (eight
    // days) before now, that instant included, and closes just before now. The point at kNow with
    // 99 gives way to the current 40.
    h.points = std::vector<UsageHistory::Point> { { ms(kNow - 3600s), 30 },
                                                  { ms(kNow - 691200s), 10 }, // exactly at the window's start
                                                  { ms(kNow - 691201s), 5 },
                                                  { ms(kNow - 86400s), 20 },
                                                  { ms(kNow), 99 } }; // not before now
    const auto points = ChangeChartData::points(h, {}, ChangePeriod::week, 40, kNow);
    EXPECT_EQ(points,
              (std::vector<UsagePoint> {
                  { kNow - 691200s, 10 }, { kNow - 86400s, 20 }, { kNow - 3600s, 30 }, { kNow, 40 } }));
    h.points.reset();
    EXPECT_TRUE(ChangeChartData::points(h, {}, ChangePeriod::week, 40, kNow).empty());
}

TEST(ChangeChartData, SegmentsSplitWhereTheLineCrossesTheBaseline)
{
    EXPECT_TRUE(ChangeChartData::segments({}, 15).empty());
    EXPECT_EQ(ChangeChartData::segments({ at(0, 15), at(50, 15) }, 15),
              (std::vector<ChangeSegment> { { Side::flat, { at(0, 15), at(50, 15) } } }));
    // The line rises by 10 in 100 s and starts 5 below the baseline, so it crosses after 5/10 of
    // the way, at 50 s. The crossing point ends one segment and begins the next, which leaves no
    // gap in the line.
    EXPECT_EQ(ChangeChartData::segments({ at(0, 10), at(100, 20) }, 15),
              (std::vector<ChangeSegment> { { Side::shrank, { at(0, 10), at(50, 15) } },
                                            { Side::grew, { at(50, 15), at(100, 20) } } }));
    // A point on the baseline keeps the side before it. The crossing towards 10 is then found at
    // the same spot, 0/5 of the way, which is why (10, 15) stands twice.
    EXPECT_EQ(ChangeChartData::segments({ at(0, 20), at(10, 15), at(20, 10) }, 15),
              (std::vector<ChangeSegment> { { Side::grew, { at(0, 20), at(10, 15), at(10, 15) } },
                                            { Side::shrank, { at(10, 15), at(20, 10) } } }));
    // Points on the baseline before the first decided one take its side.
    EXPECT_EQ(ChangeChartData::segments({ at(0, 15), at(10, 12) }, 15),
              (std::vector<ChangeSegment> { { Side::shrank, { at(0, 15), at(10, 12) } } }));
}

TEST(ChangeChartData, HourBarsCoverTwelveFiveMinuteSpans)
{
    const ActivityCalendar utc("UTC", "en_US");
    const SystemTime now = kNow + 100s;
    const auto minutes = minutesUpTo(now - 10s, 70);
    const auto points = ChangeChartData::points(std::nullopt, minutes, ChangePeriod::hour, 9000, now);
    const auto bars = ChangeChartData::bars(points, ChangePeriod::hour, now, utc);
    ASSERT_EQ(bars.size(), 12u);
    EXPECT_EQ(bars.back().end, kNow + 300s); // the next multiple of 300 s after now
    EXPECT_EQ(bars.front().start, kNow - 3300s);
    EXPECT_TRUE(bars.back().inProgress);
    EXPECT_FALSE(bars.front().inProgress);
    // A bar is the difference between the last samples at or before its two ends. This one runs
    // from kNow - 3300 s to kNow - 3000 s, and the samples half a minute before those are 1012 and
    // 1017.
    EXPECT_EQ(bars.front().changeBytes, 5); // a sample a minute, one byte more each
    // The bar that holds now ends at the point for now.
    const auto startUsed = 1000 + 67; // the last sample before the bar's start, half a minute before kNow
    EXPECT_EQ(bars.back().changeBytes, 9000 - startUsed);
}

TEST(ChangeChartData, BarsStartOnlyWhereThePointsReach)
{
    const ActivityCalendar utc("UTC", "en_US");
    const SystemTime now = kNow + 10min;
    // In UTC the points lie at 05:30, 07:30 and 08:10. The hour from 05:00 starts before the first
    // point and gets no bar; the next stays at 100, the one from 07:00 goes from 100 to 400, and
    // the unfinished one from 400 to 1000.
    const std::vector<UsagePoint> points { { kNow - 2h - 30min, 100 }, { kNow - 30min, 400 }, { now, 1000 } };
    const auto bars = ChangeChartData::bars(points, ChangePeriod::day, now, utc);
    EXPECT_EQ(changesOf(bars), (std::vector<std::int64_t> { 0, 300, 600 }));
    EXPECT_EQ(bars.front().start, kNow - 2h);
}

TEST(ChangeChartData, IntervalsFollowTheCalendar)
{
    // In a zone half an hour off UTC, hours start at half past.
    const ActivityCalendar india("Asia/Kolkata", "en_IN");
    const auto hours = ChangeChartData::intervals(ChangePeriod::day, kNow + 40min, india);
    ASSERT_EQ(hours.size(), 24u);
    // kNow + 40 min is 14:10 in India, so the current hour began at 14:00, which is 08:30 UTC.
    EXPECT_EQ(hours.back().first, kNow + 30min);

    const ActivityCalendar utc("UTC", "en_US");
    const auto days = ChangeChartData::intervals(ChangePeriod::month, kNow, utc);
    ASSERT_EQ(days.size(), 30u);
    // kNow is 08:00 UTC, so its day runs from 8 h before to 16 h after; today counts as one of the
    // 30.
    EXPECT_EQ(days.back(), std::make_pair(kNow - 8h, kNow + 16h));
    EXPECT_EQ(days.front().first, kNow - 8h - 29 * 24h);
    EXPECT_EQ(ChangeChartData::intervals(ChangePeriod::week, kNow, utc).size(), 7u);
}

TEST(ChangeCategories, TheLargestGainsAndLossesTheCardHasRoomFor)
{
    const auto change = [](std::int64_t bytes) {
        return UsageHistory::CategoryChange { "b" + std::to_string(bytes), "B", bytes };
    };
    struct Case
    {
        std::vector<std::int64_t> changes;
        bool fullWidth;
        std::vector<std::int64_t> rows;
    };
    // The card has three rows, or six at full width. With plenty of gains and losses, a third of
    // the rows goes to the largest losses: 5, 4 and -2, or four gains and two losses. If one side
    // is missing, the other can fill the rows. Zero is dropped, and rows run from the largest gain
    // down to the largest loss.
    const Case cases[] = {
        { { 5, 4, 3, -1, -2 }, false, { 5, 4, -2 } },
        { { 5, 4, 3 }, false, { 5, 4, 3 } },
        { { -1, -2, -3 }, true, { -1, -2, -3 } },
        { { 0, 1, 0 }, false, { 1 } },
        { { 1, 2, 3, 4, 5, 6, -1, -2, -3 }, true, { 6, 5, 4, 3, -2, -3 } },
    };
    for (const auto &c : cases) {
        std::vector<UsageHistory::CategoryChange> input;
        for (auto bytes : c.changes)
            input.push_back(change(bytes));
        std::vector<std::int64_t> rows;
        for (const auto &row : ChangeCategories::rows(input, c.fullWidth))
            rows.push_back(row.changeBytes);
        EXPECT_EQ(rows, c.rows);
    }
}
