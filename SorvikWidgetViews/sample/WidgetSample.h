#pragma once
// Fixed sample values that stand in for real data where a view is drawn without any: previews of the
// panel and the widget, and the page renderer. Every value is fixed; only the dates follow the now
// passed in. The sample is a 500 GB startup disk named "Computer" with 347 GB used.

#include "SorvikWidgetViews/panel/MenuBarPanelState.h"
#include "SorvikWidgetViews/widget/DiskWidgetEntry.h"
#include "shared/activity/ActivityCalendar.h"

#include <cstdint>
#include <vector>

namespace sorvik {

class WidgetSample
{
public:
    WidgetSample() = delete;

    static constexpr std::uint64_t usedBytes = 347'000'000'000;

    // The desktop widget's placeholder and gallery entry: the pieces below, the monitor on, a week's change.
    static DiskWidgetEntry entry(SystemTime now);
    // The startup disk of the widget's sample entry (no important-use figure).
    static VolumeCapacity capacity();
    // The scan summary of the widget's sample entry, scanned two hours before now.
    static WidgetSummary summary(SystemTime now);
    // Per-minute reads and writes of the last hour, updated now.
    static DiskActivity activity(SystemTime now);
    // A week's growth of 12.4 GB; usedBytes must lie between 12,400,000,000 and 500,000,000,000.
    static UsageHistory history(SystemTime now, std::uint64_t usedBytes);
    // A complete panel state on the given tab.
    static MenuBarPanelState panel(SystemTime now, MenuBarTab tab,
                                   const ActivityCalendar &calendar = ActivityCalendar());
    // 28 live rates, oldest first, with a burst of reading in the middle.
    static std::vector<LiveRates::Rate> liveRates();
    // The last eight days' totals, oldest first, today last.
    static std::vector<DailyActivity::Day> days(SystemTime now, const ActivityCalendar &calendar = ActivityCalendar());
    static const std::vector<AppDiskUse::Row> &apps();
};

} // namespace sorvik
