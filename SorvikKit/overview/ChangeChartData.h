#pragma once
// Turns the used-space history and the monitor's minute samples into what the change card draws: the
// period's starting point, the line of used space, that line cut into runs above and below the start,
// and bars of change per five minutes, hour or day. Pure functions; callers pass now and the calendar.

#include "shared/activity/ActivityCalendar.h"
#include "shared/activity/DiskActivity.h"
#include "shared/core/Clock.h"
#include "shared/history/UsageHistory.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sorvik {

struct UsagePoint
{
    SystemTime date;
    std::uint64_t usedBytes = 0;
    bool operator==(const UsagePoint &) const = default;
};

struct ChangeBar
{
    SystemTime start;
    SystemTime end;
    std::int64_t changeBytes = 0; // used at the end minus used at the start
    bool inProgress = false; // the last bar, which holds now
    bool operator==(const ChangeBar &) const = default;
};

struct ChangeSegment
{
    enum class Side { grew, shrank, flat };
    Side side = Side::flat;
    std::vector<UsagePoint> points; // neighbouring segments share their boundary point
    bool operator==(const ChangeSegment &) const = default;
};

struct ChangeBaseline
{
    std::uint64_t usedThen = 0;
    bool exact = false;
    std::optional<std::uint64_t> sinceUnixMs;
    bool operator==(const ChangeBaseline &) const = default;
};

struct ChangeChartData
{
    static std::optional<ChangeBaseline> baseline(const std::optional<UsageHistory> &history,
                                                  const std::vector<UsedSample> &minutes, ChangePeriod period,
                                                  SystemTime now);
    // The period's samples before now, oldest first, then (now, usedNow); empty without samples.
    static std::vector<UsagePoint> points(const std::optional<UsageHistory> &history,
                                          const std::vector<UsedSample> &minutes, ChangePeriod period,
                                          std::uint64_t usedNow, SystemTime now);
    static std::vector<ChangeSegment> segments(const std::vector<UsagePoint> &points, std::uint64_t baseline);
    static std::vector<ChangeBar> bars(const std::vector<UsagePoint> &points, ChangePeriod period, SystemTime now,
                                       const ActivityCalendar &calendar);
    // The bars' spans, oldest first; the last one holds now.
    static std::vector<std::pair<SystemTime, SystemTime>> intervals(ChangePeriod period, SystemTime now,
                                                                    const ActivityCalendar &calendar);
};

} // namespace sorvik
