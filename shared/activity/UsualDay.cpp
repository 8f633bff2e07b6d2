/*
 * Rates today's written bytes against the median of earlier days. The records are cut to days
 * before today and then to the newest maximumDays, and the ratio to their median picks the kind of
 * result. Days are compared as text, which gives date order because their keys put the year first
 * at fixed width.
 */
#include "shared/activity/UsualDay.h"

#include "shared/activity/DailyActivity.h"

#include <algorithm>
#include <cmath>

namespace sorvik {

std::string UsualDay::dayKey(SystemTime date, const FormatContext &context)
{
    // The monitor's own key for the day, so today is compared with the stored days on equal terms.
    return DailyActivity::key(date, ActivityCalendar(context.timeZone, context.locale));
}

UsualDay UsualDay::compare(std::uint64_t today, const std::vector<RecordedDay> &days, SystemTime now,
                           const FormatContext &context)
{
    const std::string todayKey = dayKey(now, context);
    std::vector<RecordedDay> earlier;
    std::copy_if(days.begin(), days.end(), std::back_inserter(earlier),
                 [&](const RecordedDay &d) { return d.day < todayKey; });
    std::stable_sort(earlier.begin(), earlier.end(),
                     [](const RecordedDay &a, const RecordedDay &b) { return a.day < b.day; });
    if (earlier.size() > maximumDays)
        earlier.erase(earlier.begin(), earlier.end() - maximumDays);
    if (earlier.size() < minimumDays)
        return counting();

    std::vector<std::uint64_t> written;
    for (const RecordedDay &d : earlier)
        written.push_back(d.written);
    std::sort(written.begin(), written.end());
    const std::size_t middle = written.size() / 2;
    std::uint64_t median = written[middle];
    if (written.size() % 2 == 0) {
        // The exact mean rounded down, without overflow.
        const std::uint64_t a = written[middle - 1], b = written[middle];
        // Halving first drops a half from each odd value, and two dropped halves make one: 3 and 5
        // give 1 + 2 + 1 = 4, while 3 and 4 give 1 + 2 = 3.
        median = a / 2 + b / 2 + ((a % 2 == 1 && b % 2 == 1) ? 1 : 0);
    }

    // A median of 0 is divided as 1 to avoid dividing by zero, but is still reported as 0.
    const double ratio = static_cast<double>(today) / static_cast<double>(std::max<std::uint64_t>(median, 1));
    if (ratio < 0.5)
        return less(median);
    if (ratio <= 1.5)
        return about(median);
    return times(std::round(ratio * 10) / 10, median);
}

} // namespace sorvik
