#include "SorvikWidgetViews/widget/DiskWidgetEntry.h"

namespace sorvik {

std::optional<VolumeCapacity> DiskWidgetEntry::measureStartupDisk()
{
    return VolumeCapacity::startupDisk(false);
}

DiskWidgetEntry DiskWidgetEntry::live(SystemTime now, const std::optional<SharedFiles> &files,
                                      std::optional<ChangePeriod> period, const StartupDisk &startupDisk)
{
    DiskWidgetEntry entry;
    entry.date = now;
    entry.capacity = startupDisk ? startupDisk() : std::nullopt;
    entry.period = period;
    if (!files)
        return entry;
    entry.summary = files->readSummary();
    entry.activity = files->readActivity();
    entry.history = files->readHistory();
    const auto monitor = files->readMonitorState();
    entry.monitorOff = monitor && !monitor->isOn;
    return entry;
}

DiskWidgetEntry::ActivityDisplay DiskWidgetEntry::activityDisplay() const
{
    if (!monitorSupported || monitorOff)
        return ActivityDisplay::hidden();
    if (!activity || !activity->isFresh(date))
        return ActivityDisplay::unavailable();
    return ActivityDisplay::graphs(*activity);
}

} // namespace sorvik
