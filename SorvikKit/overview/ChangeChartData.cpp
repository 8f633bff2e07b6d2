/*
 * Prepares the change chart from two sources: recent minute samples for the hour, and the written
 * history for longer periods. The baseline is the earlier usage to compare with, and points gives
 * the curve, ending in the current reading. From those points, segments cuts the curve where it
 * crosses the baseline, and bars measures the change within each span from intervals. Both rely on
 * the points being in ascending time order.
 */
#include "SorvikKit/overview/ChangeChartData.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace sorvik {
namespace {

using std::chrono::seconds;

// The hour baseline and points need minutes reaching back this far.
constexpr seconds kHourCoverage { 3300 };
// One minute more than the hour, so the sample just before its start is still included.
constexpr seconds kHourWindow { 3660 };

seconds length(ChangePeriod period)
{
    switch (period) {
    case ChangePeriod::hour:
        return seconds(3600);
    case ChangePeriod::day:
        return seconds(86400);
    case ChangePeriod::week:
        return seconds(604800);
    case ChangePeriod::month:
        return seconds(2592000);
    }
    return seconds(0);
}

// Looks only at the first sample, so the samples must come oldest first. A first sample 55 minutes
// old is enough.
bool minutesCoverHour(const std::vector<UsedSample> &minutes, SystemTime now)
{
    return !minutes.empty() && secondsBetween(minutes.front().minute, now) >= kHourCoverage.count();
}

// Needs at least one sample, which minutesCoverHour guarantees. On a tie the earlier entry stays:
// at 12:00:30 the target is 11:00:30, and of samples at 11:00 and 11:01 the first is used.
ChangeBaseline hourBaseline(const std::vector<UsedSample> &minutes, SystemTime now)
{
    const SystemTime target = now - seconds(3600);
    const UsedSample *nearest = &minutes.front();
    for (const auto &sample : minutes) {
        if (std::abs(secondsBetween(sample.minute, target)) < std::abs(secondsBetween(nearest->minute, target)))
            nearest = &sample;
    }
    // Held at zero because a negative value cannot be converted to the unsigned milliseconds.
    const double sinceEpoch = std::max(0.0, secondsBetween(SystemTime(), nearest->minute));
    return { nearest->usedBytes, true, static_cast<std::uint64_t>(sinceEpoch * 1000) };
}

// Keeps both operands of the subtraction in bars between 0 and the signed maximum, so neither the
// casts nor the difference can overflow.
std::uint64_t clampedToSigned(std::uint64_t bytes)
{
    return std::min<std::uint64_t>(bytes, std::numeric_limits<std::int64_t>::max());
}

// The last point at or before t.
const UsagePoint *lastAtOrBefore(const std::vector<UsagePoint> &points, SystemTime t)
{
    const UsagePoint *found = nullptr;
    for (const auto &point : points) {
        if (point.date <= t)
            found = &point;
    }
    return found;
}

ChangeSegment::Side sideOf(const UsagePoint &point, std::uint64_t baseline)
{
    if (point.usedBytes > baseline)
        return ChangeSegment::Side::grew;
    if (point.usedBytes < baseline)
        return ChangeSegment::Side::shrank;
    return ChangeSegment::Side::flat; // undecided until its neighbours say
}

// Interpolates linearly between two points. With 100 bytes at 0 s, 140 at 60 s and a baseline of
// 110, the fraction is 10/40 and the crossing lies at 15 s. The values become doubles before
// subtracting, since an unsigned difference would wrap when usage falls.
UsagePoint crossing(const UsagePoint &p, const UsagePoint &q, std::uint64_t baseline)
{
    const double fraction = q.usedBytes == p.usedBytes
        ? 0.0
        : (static_cast<double>(baseline) - static_cast<double>(p.usedBytes)) /
            (static_cast<double>(q.usedBytes) - static_cast<double>(p.usedBytes));
    const auto span = std::chrono::duration<double>(q.date - p.date) * fraction;
    return { p.date + std::chrono::duration_cast<SystemTime::duration>(span), baseline };
}

} // namespace

std::optional<ChangeBaseline> ChangeChartData::baseline(const std::optional<UsageHistory> &history,
                                                        const std::vector<UsedSample> &minutes, ChangePeriod period,
                                                        SystemTime now)
{
    // Minute samples take precedence; an hour they do not cover falls through to the history.
    if (period == ChangePeriod::hour && minutesCoverHour(minutes, now))
        return hourBaseline(minutes, now);
    // A history written longer ago than the period's tolerance gives no baseline, as its "then"
    // would be too far off.
    if (!history || secondsBetween(history->writtenAt, now) > changeperiod::tolerance(period))
        return std::nullopt;
    const auto *change = history->change(period);
    if (!change || !change->usedBytesThen)
        return std::nullopt;
    return ChangeBaseline { *change->usedBytesThen, change->exact, change->sinceUnixMs };
}

std::vector<UsagePoint> ChangeChartData::points(const std::optional<UsageHistory> &history,
                                                const std::vector<UsedSample> &minutes, ChangePeriod period,
                                                std::uint64_t usedNow, SystemTime now)
{
    std::vector<UsagePoint> points;
    if (period == ChangePeriod::hour) {
        // Unlike the baseline, the hour's curve has no fallback to the history.
        if (!minutesCoverHour(minutes, now))
            return points;
        for (const auto &sample : minutes) {
            if (sample.minute >= now - kHourWindow && sample.minute < now)
                points.push_back({ sample.minute, sample.usedBytes });
        }
    } else if (history && history->points) {
        // The window opens earlier by the tolerance, so a point recorded somewhat before the
        // period can still supply its starting value.
        const auto windowStart =
            now - length(period) - seconds(static_cast<std::int64_t>(changeperiod::tolerance(period)));
        for (const auto &point : *history->points) {
            const SystemTime date = json::dateFromUnixMs(static_cast<double>(point.atUnixMs));
            if (date >= windowStart && date < now)
                points.push_back({ date, point.usedBytes });
        }
        std::stable_sort(points.begin(), points.end(), [](const auto &a, const auto &b) { return a.date < b.date; });
    }
    // The current reading is added only to earlier points, so the result is either empty or has at
    // least two. Points at or after now were left out above, which keeps this one last.
    if (!points.empty())
        points.push_back({ now, usedNow });
    return points;
}

std::vector<ChangeSegment> ChangeChartData::segments(const std::vector<UsagePoint> &points, std::uint64_t baseline)
{
    using Side = ChangeSegment::Side;
    if (points.empty())
        return {};
    std::vector<Side> sides;
    for (const auto &point : points)
        sides.push_back(sideOf(point, baseline));
    const auto firstDecided = std::find_if(sides.begin(), sides.end(), [](Side s) { return s != Side::flat; });
    if (firstDecided == sides.end())
        return { { Side::flat, points } };
    // A point on the baseline continues the side before it; those before the first decided take its side.
    Side carried = *firstDecided;
    // With baseline 100 and points 100, 120, 80, the sides flat, grew, shrank become grew, grew,
    // shrank.
    for (auto &side : sides) {
        if (side == Side::flat)
            side = carried;
        carried = side;
    }

    std::vector<ChangeSegment> segments { { sides[0], { points[0] } } };
    for (std::size_t i = 1; i < points.size(); ++i) {
        ChangeSegment &running = segments.back();
        if (sides[i] == running.side) {
            running.points.push_back(points[i]);
            continue;
        }
        // Sides differ only when the new point is strictly across the baseline, so the crossing
        // lies between the two points. It ends one segment and starts the next, leaving no gap in
        // the curve.
        const UsagePoint cross = crossing(points[i - 1], points[i], baseline);
        running.points.push_back(cross);
        segments.push_back({ sides[i], { cross, points[i] } });
    }
    return segments;
}

std::vector<std::pair<SystemTime, SystemTime>> ChangeChartData::intervals(ChangePeriod period, SystemTime now,
                                                                          const ActivityCalendar &calendar)
{
    std::vector<std::pair<SystemTime, SystemTime>> spans;
    switch (period) {
    case ChangePeriod::hour: {
        const auto sinceEpoch = std::chrono::floor<seconds>(now.time_since_epoch()).count();
        // Rounds down to a multiple of 300 s, also before the epoch, where plain division would
        // round towards zero: 1000 becomes 900 and -100 becomes -300.
        const std::int64_t floored = sinceEpoch >= 0 ? sinceEpoch / 300 * 300 : -((-sinceEpoch + 299) / 300) * 300;
        const SystemTime base { seconds(floored) };
        // Twelve spans of five minutes, the last one containing now and so usually ending in the
        // future.
        for (int k = 11; k >= 0; --k)
            spans.emplace_back(base - seconds(300 * k), base - seconds(300 * k) + seconds(300));
        break;
    }
    case ChangePeriod::day: {
        const SystemTime base = calendar.startOfHour(now).value_or(now);
        for (int k = 23; k >= 0; --k)
            spans.emplace_back(base - seconds(3600 * k), base - seconds(3600 * k) + seconds(3600));
        break;
    }
    case ChangePeriod::week:
    case ChangePeriod::month: {
        // Days are stepped through the calendar instead of adding 86400 s, so their length is
        // whatever the calendar says. This gives 7 or 30 spans ending with today, less any day the
        // calendar cannot supply.
        const SystemTime today = calendar.startOfDay(now);
        for (int d = period == ChangePeriod::week ? -6 : -29; d <= 0; ++d) {
            const auto start = calendar.addingDays(today, d);
            const auto end = start ? calendar.addingDays(*start, 1) : std::nullopt;
            if (start && end)
                spans.emplace_back(*start, *end);
        }
        break;
    }
    }
    return spans;
}

std::vector<ChangeBar> ChangeChartData::bars(const std::vector<UsagePoint> &points, ChangePeriod period, SystemTime now,
                                             const ActivityCalendar &calendar)
{
    std::vector<ChangeBar> bars;
    if (points.empty())
        return bars;
    const auto spans = intervals(period, now, calendar);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const bool last = i + 1 == spans.size();
        // A span that starts before the first point has no starting value and gets no bar.
        // Otherwise the bar compares the last readings at its two ends: with 100 bytes at 9:50 and
        // 130 at 10:20, the span from 10:00 to 11:00 shows +30. A span without new readings shows
        // 0.
        const UsagePoint *from = lastAtOrBefore(points, spans[i].first);
        if (!from)
            continue;
        // The last span is still running, so it is measured up to the newest point. For the others
        // a point is certain to be found, because the one at the start also precedes the end.
        const UsagePoint *to = last ? &points.back() : lastAtOrBefore(points, spans[i].second);
        const auto change = static_cast<std::int64_t>(clampedToSigned(to->usedBytes)) -
            static_cast<std::int64_t>(clampedToSigned(from->usedBytes));
        bars.push_back({ spans[i].first, spans[i].second, change, last });
    }
    return bars;
}

} // namespace sorvik
