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

DiskWidgetEntry LiveEntrySource::entry(SystemTime now, std::optional<ChangePeriod> period) const
{
    return DiskWidgetEntry::live(now, files(), period, startupDisk);
}

Timeline LiveEntrySource::timeline(SystemTime now, std::optional<ChangePeriod> period) const
{
    return Timeline { { entry(now, period) }, now + Timeline::kReloadInterval };
}

} // namespace sorvik
