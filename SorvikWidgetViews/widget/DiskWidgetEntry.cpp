/*
 * Copies one moment's disk and shared-file data into an entry, then decides from that entry alone
 * how disk activity is presented.
 */
#include "SorvikWidgetViews/widget/DiskWidgetEntry.h"

namespace sorvik {

DiskWidgetEntry DiskWidgetEntry::from(SystemTime now, const SharedSnapshot &files, std::optional<ChangePeriod> period,
                                      std::optional<VolumeCapacity> capacity)
{
    DiskWidgetEntry entry;
    entry.date = now;
    entry.capacity = std::move(capacity);
    entry.period = period;
    entry.summary = files.summary;
    entry.activity = files.activity;
    entry.history = files.history;
    entry.monitorOff = files.monitor && !files.monitor->isOn;
    return entry;
}

DiskWidgetEntry::ActivityDisplay DiskWidgetEntry::activityDisplay() const
{
    // Being off is tested before freshness, so leftover activity data cannot bring the graphs back
    // while the monitor is off.
    if (!monitorSupported || monitorOff)
        return ActivityDisplay::hidden();
    if (!activity || !activity->isFresh(date))
        return ActivityDisplay::unavailable();
    return ActivityDisplay::graphs(*activity);
}

} // namespace sorvik
