#pragma once
// Where the widget's live entries come from: the startup disk, and the shared container named by the
// program's build information (none without a group, and then the entry has no files to read). The
// environment and the disk measurement are passed in so tests can point them at fixtures.

#include "Disk_Sorvik_Widgets/timeline/Timeline.h"
#include "shared/files/AppGroup.h"

#include <optional>
#include <string>

namespace sorvik {

struct LiveEntrySource
{
    std::optional<std::string> groupInfoValue;
    AppGroup::Environment environment = AppGroup::processEnvironment();
    DiskWidgetEntry::StartupDisk startupDisk = DiskWidgetEntry::measureStartupDisk;

    // The host's own source: the group of its build information, the process's environment.
    static LiveEntrySource program();

    std::optional<SharedFiles> files() const;
    // Everything read afresh for that moment and period.
    DiskWidgetEntry entry(SystemTime now, std::optional<ChangePeriod> period) const;
    // One live entry for now, and the next timeline asked for 900 s later.
    Timeline timeline(SystemTime now, std::optional<ChangePeriod> period) const;
};

} // namespace sorvik
