#pragma once
// One snapshot of everything the desktop widget draws, taken at one moment from the startup disk and
// what the host's reader last found in the shared container's files. The widget's views read nothing
// else; a newer timeline brings a newer entry.

#include "shared/activity/DiskActivity.h"
#include "shared/core/Clock.h"
#include "shared/files/SharedSnapshot.h"
#include "shared/files/WidgetSummary.h"
#include "shared/history/ChangePeriod.h"
#include "shared/history/UsageHistory.h"
#include "shared/volumes/VolumeCapacity.h"

#include <optional>

namespace sorvik {

struct DiskWidgetEntry
{
    // Whether the widget shows the activity graphs, says that activity is unavailable, or says nothing.
    struct ActivityDisplay
    {
        enum class Case { graphs, unavailable, hidden };
        Case kind = Case::hidden;
        std::optional<DiskActivity> activity; // only for graphs

        static ActivityDisplay graphs(DiskActivity activity) { return { Case::graphs, std::move(activity) }; }
        static ActivityDisplay unavailable() { return { Case::unavailable, std::nullopt }; }
        static ActivityDisplay hidden() { return { Case::hidden, std::nullopt }; }
        bool operator==(const ActivityDisplay &) const = default;
    };

    SystemTime date;
    std::optional<VolumeCapacity> capacity;
    std::optional<WidgetSummary> summary;
    std::optional<DiskActivity> activity;
    bool monitorSupported = true; // every Linux desktop can run the monitor
    bool monitorOff = false;
    std::optional<UsageHistory> history;
    std::optional<ChangePeriod> period; // absent: no change line

    // The entry for now from the disk's capacity and the container's snapshot; a file that was
    // missing, damaged or of another schema counts as no data.
    static DiskWidgetEntry from(SystemTime now, const SharedSnapshot &files, std::optional<ChangePeriod> period,
                                std::optional<VolumeCapacity> capacity);

    ActivityDisplay activityDisplay() const;

    bool operator==(const DiskWidgetEntry &) const = default;
};

} // namespace sorvik
