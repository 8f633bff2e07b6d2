/*
 * Builds the chart's points, labels and figures for one range and moment. series() picks the
 * source: live rates for the minute, the per-minute record for the hour, hourly records for the
 * day and week, daily records for the month. Points run from oldest to newest; hours and days
 * without a record become zeros, while a missing or stale per-minute record gives no points.
 * Ranges other than the minute share the final loop, which sums the points into totals.
 * remainder() stands apart and works out what a list leaves of a total.
 */
#include "shared/activity/ActivityChart.h"

#include "shared/core/SaturatingSum.h"

#include <map>
#include <set>

namespace sorvik {
namespace {

using SystemTime = std::chrono::system_clock::time_point;
using Point = ActivitySeries::Point;

std::vector<Point> minutePoints(const std::vector<LiveRates::Rate> &rates, SystemTime now)
{
    std::vector<Point> points;
    const auto n = static_cast<int>(rates.size());
    // Rates are placed 2 seconds apart with the newest at now: of 28, k = 0 lies 54 seconds back
    // and k = 27 at now.
    for (int k = 0; k < n; ++k)
        points.push_back({ now + std::chrono::seconds(2 * (k - n + 1)), rates[static_cast<std::size_t>(k)].read,
                           rates[static_cast<std::size_t>(k)].written });
    return points;
}

std::vector<Point> hourPoints(const std::optional<DiskActivity> &file, SystemTime now)
{
    std::vector<Point> points;
    if (!file || !file->isFresh(now))
        return points;
    const auto tail = [](const std::vector<std::uint64_t> &v) {
        return std::vector<std::uint64_t>(v.size() > 60 ? v.end() - 60 : v.begin(), v.end());
    };
    const auto reads = tail(file->read);
    const auto writes = tail(file->written);
    const auto m = static_cast<int>(reads.size());
    // The last entry belongs to lastMinute: with 60 entries, i = 0 lies 59 minutes before it. The
    // second bound guards against a shorter written series.
    for (int i = 0; i < m && i < static_cast<int>(writes.size()); ++i)
        points.push_back({ file->lastMinute + std::chrono::minutes(i - m + 1),
                           static_cast<double>(reads[static_cast<std::size_t>(i)]),
                           static_cast<double>(writes[static_cast<std::size_t>(i)]) });
    return points;
}

std::vector<Point> hourlyPoints(const std::optional<HourlyActivity> &hourly, int n, SystemTime now,
                                const ActivityCalendar &calendar)
{
    // Holds pointers into hourly, which outlives the map. If an hour is listed twice, the later
    // entry wins.
    std::map<std::string, const HourlyActivity::Hour *> byKey;
    if (hourly) {
        for (const auto &h : hourly->hours)
            byKey[h.hour] = &h;
    }
    std::vector<Point> points;
    std::set<std::string> used; // the repeated hour of a daylight-saving day appears once
    for (int offset = -(n - 1); offset <= 0; ++offset) {
        const auto date = calendar.addingHours(now, offset);
        if (!date)
            continue;
        const std::string key = calendar.hourKey(*date);
        // Without this the one record of that hour would be drawn and summed twice. When clocks go
        // back an hour within the span, 24 steps give 23 points, while slotCount stays 24.
        if (!used.insert(key).second)
            continue;
        const auto it = byKey.find(key);
        if (it == byKey.end())
            points.push_back({ *date, 0, 0 });
        else
            points.push_back(
                { *date, static_cast<double>(it->second->read), static_cast<double>(it->second->written) });
    }
    return points;
}

std::vector<Point> monthPoints(const std::vector<DailyActivity::Day> &days, SystemTime now,
                               const ActivityCalendar &calendar)
{
    std::map<std::string, const DailyActivity::Day *> byKey;
    for (const auto &d : days)
        byKey[d.day] = &d;
    // Starting at the day's beginning and stepping by calendar days gives one point per date even
    // when a day has 23 or 25 hours.
    const SystemTime today = calendar.startOfDay(now);
    std::vector<Point> points;
    // Today and the 29 days before it: on 30 March the first point is 1 March.
    for (int offset = -29; offset <= 0; ++offset) {
        const auto date = calendar.addingDays(today, offset);
        if (!date)
            continue;
        const auto it = byKey.find(calendar.dayKey(*date));
        if (it == byKey.end())
            points.push_back({ *date, 0, 0 });
        else
            points.push_back(
                { *date, static_cast<double>(it->second->read), static_cast<double>(it->second->written) });
    }
    return points;
}

// Each entry of backs is a distance before base, in hours or in days, and last is appended as
// given: { 24, 18, 12, 6 } with "Now" makes five labels.
std::vector<std::string> datedLabels(const std::vector<int> &backs, bool hours, SystemTime base,
                                     const std::string &skeleton, const std::string &last,
                                     const ActivityCalendar &calendar)
{
    std::vector<std::string> labels;
    for (int back : backs) {
        const auto date = hours ? calendar.addingHours(base, -back) : calendar.addingDays(base, -back);
        // Falling back to base keeps the number of labels, and so their places, unchanged.
        labels.push_back(calendar.format(date.value_or(base), skeleton));
    }
    labels.push_back(last);
    return labels;
}

} // namespace

ActivitySeries ActivityChart::series(ActivityRange range, const std::vector<LiveRates::Rate> &rates,
                                     const std::optional<DiskActivity> &minutes,
                                     const std::optional<HourlyActivity> &hourly,
                                     const std::vector<DailyActivity::Day> &days, SystemTime now,
                                     const ActivityCalendar &calendar)
{
    ActivitySeries s;
    s.floor = floor;
    s.style = ActivitySeries::Style::bars;
    switch (range) {
    case ActivityRange::minute:
        s.points = minutePoints(rates, now);
        s.slotCount = 28;
        s.style = ActivitySeries::Style::area;
        s.title = "Now";
        s.labels = { "1 min ago", "Now" };
        s.isRate = true;
        // back() needs a non-empty list; without rates the figures keep their defaults.
        if (!rates.empty()) {
            s.read = rates.back().read;
            s.written = rates.back().written;
        }
        // Returns before the summing loop: rates added up would not give an amount of data.
        return s;
    case ActivityRange::hour:
        s.points = hourPoints(minutes, now);
        s.slotCount = 60;
        s.title = "Last hour";
        s.labels = { "1 hour ago", "45 min", "30 min", "15 min", "Now" };
        break;
    case ActivityRange::day:
        s.points = hourlyPoints(hourly, 24, now, calendar);
        s.slotCount = 24;
        s.title = "Last 24 hours";
        s.labels = datedLabels({ 24, 18, 12, 6 }, true, now, "j", "Now", calendar);
        break;
    case ActivityRange::week:
        s.points = hourlyPoints(hourly, 168, now, calendar);
        s.slotCount = 168;
        s.title = "Last 7 days";
        s.labels = datedLabels({ 6, 5, 4, 3, 2, 1 }, false, now, "EEE", "Today", calendar);
        break;
    case ActivityRange::month:
        s.points = monthPoints(days, now, calendar);
        s.slotCount = 30;
        s.title = "Last 30 days";
        s.labels = datedLabels({ 28, 21, 14, 7 }, false, calendar.startOfDay(now), "MMM d", "Today", calendar);
        break;
    }
    for (const auto &p : s.points) {
        s.read += p.read;
        s.written += p.written;
    }
    return s;
}

std::optional<std::uint64_t> ActivityChart::remainder(std::uint64_t total, const std::vector<std::uint64_t> &listed)
{
    const std::uint64_t sum = saturatingSum(listed);
    // The first test also keeps the unsigned subtraction from wrapping. A total of 100 with 30 and
    // 50 listed leaves 20, returned only if remainderMinimum is at most 20.
    if (sum >= total || total - sum < remainderMinimum)
        return std::nullopt;
    return total - sum;
}

} // namespace sorvik
