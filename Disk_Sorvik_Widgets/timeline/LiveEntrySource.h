#pragma once
// Where the widget's live entries come from: the startup disk, measured for each entry, and what the
// host's reader last found in the shared container named by the program's build information (none
// without a group, and then the entry has no files). The environment, the disk measurement and the
// snapshot are passed in so tests can point them at fixtures.

#include "Disk_Sorvik_Widgets/timeline/Timeline.h"
#include "shared/files/AppGroup.h"
#include "shared/files/SharedFiles.h"
#include "shared/files/SharedSnapshot.h"

#include <functional>
#include <optional>
#include <string>

namespace sorvik {

struct LiveEntrySource
{
    // The capacity of the disk mounted at "/", or none when it cannot be measured.
    using StartupDisk = std::function<std::optional<VolumeCapacity>()>;
    static std::optional<VolumeCapacity> measureStartupDisk();

    std::optional<std::string> groupInfoValue;
    AppGroup::Environment environment = AppGroup::processEnvironment();
    StartupDisk startupDisk = measureStartupDisk;
    // The container as last read; unset, entries show no files.
    std::function<SharedSnapshot()> snapshot;

    // The host's own source: the group of its build information, the process's environment.
    static LiveEntrySource program();

    std::optional<SharedFiles> files() const;
    // The disk measured for that moment, the files as last read, the period asked for.
    DiskWidgetEntry entry(SystemTime now, std::optional<ChangePeriod> period) const;
    // One live entry for now, and the next timeline asked for 900 s later.
    Timeline timeline(SystemTime now, std::optional<ChangePeriod> period) const;
};

} // namespace sorvik
