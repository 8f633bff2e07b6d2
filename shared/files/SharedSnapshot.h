#pragma once
// What the shared container held at one reading, as the programs show it: each file decoded, or none
// when it is missing, damaged or of another schema.

#include "shared/activity/AppActivity.h"
#include "shared/activity/DailyActivity.h"
#include "shared/activity/DiskActivity.h"
#include "shared/activity/HourlyActivity.h"
#include "shared/core/Clock.h"
#include "shared/files/MonitorState.h"
#include "shared/files/WidgetSummary.h"
#include "shared/history/UsageHistory.h"

#include <optional>

namespace sorvik {

struct SharedSnapshot
{
    std::optional<WidgetSummary> summary;
    // When the summary file was last replaced: a summary of an old scan may have been written just now.
    std::optional<SystemTime> summaryModifiedAt;
    std::optional<DiskActivity> activity;
    std::optional<UsageHistory> history;
    std::optional<MonitorState> monitor;
    std::optional<DailyActivity> daily;
    std::optional<HourlyActivity> hourly;
    std::optional<AppActivity> apps;

    bool operator==(const SharedSnapshot &) const = default;
};

} // namespace sorvik
