/*
 * Builds each live entry by calling the injected snapshot and disk functions, then wraps that
 * single entry in a timeline.
 */
#include "Disk_Sorvik_Widgets/timeline/LiveEntrySource.h"

#include "Disk_Sorvik_Widgets/BuildInfo.h"

namespace sorvik {

LiveEntrySource LiveEntrySource::program()
{
    return LiveEntrySource { std::string(widgets::BuildInfo::kSorvikAppGroup) };
}

std::optional<SharedFiles> LiveEntrySource::files() const
{
    return SharedFiles::current(groupInfoValue, environment);
}

std::optional<VolumeCapacity> LiveEntrySource::measureStartupDisk()
{
    return VolumeCapacity::startupDisk(false);
}

DiskWidgetEntry LiveEntrySource::entry(SystemTime now, std::optional<ChangePeriod> period) const
{
    // Calling an empty std::function throws, so each one is tested first; an empty snapshot or no
    // capacity stands in for its answer.
    return DiskWidgetEntry::from(now, snapshot ? snapshot() : SharedSnapshot {}, period,
                                 startupDisk ? startupDisk() : std::nullopt);
}

Timeline LiveEntrySource::timeline(SystemTime now, std::optional<ChangePeriod> period) const
{
    return Timeline { { entry(now, period) }, now + Timeline::kReloadInterval };
}

} // namespace sorvik
