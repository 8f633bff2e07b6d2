#pragma once
// Builds the chart series of a range from its source: live rates for the minute, the minute file for
// the hour, the hourly record for a day or a week, the daily record for a month.

#include "shared/activity/ActivityCalendar.h"
#include "shared/activity/ActivityRange.h"
#include "shared/activity/ActivitySeries.h"
#include "shared/activity/DailyActivity.h"
#include "shared/activity/DiskActivity.h"
#include "shared/activity/HourlyActivity.h"
#include "shared/activity/LiveRates.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sorvik {

struct ActivityChart
{
    static constexpr double floor = 1'000'000.0;
    static constexpr std::uint64_t remainderMinimum = 1'000'000;

    static ActivitySeries series(ActivityRange range, const std::vector<LiveRates::Rate> &rates,
                                 const std::optional<DiskActivity> &minutes,
                                 const std::optional<HourlyActivity> &hourly,
                                 const std::vector<DailyActivity::Day> &days, std::chrono::system_clock::time_point now,
                                 const ActivityCalendar &calendar);

    // What a total holds beyond the listed amounts, when that is worth a row of its own.
    static std::optional<std::uint64_t> remainder(std::uint64_t total, const std::vector<std::uint64_t> &listed);
};

} // namespace sorvik
