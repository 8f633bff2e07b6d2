#pragma once
// Everything the tray's drop-down panel shows, in one value: the owner builds a new one for every
// rendering, so the panel reads no file, clock or system service of its own.

#include "shared/activity/AppDiskUse.h"
#include "shared/activity/DailyActivity.h"
#include "shared/activity/DiskActivity.h"
#include "shared/activity/LiveRates.h"
#include "shared/core/Clock.h"
#include "shared/files/WidgetSummary.h"
#include "shared/history/UsageHistory.h"
#include "shared/settings/MenuBarActivityRange.h"
#include "shared/settings/MenuBarTab.h"
#include "shared/volumes/MountedVolumes.h"
#include "shared/volumes/VolumeCapacity.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik {

struct MenuBarPanelState
{
    SystemTime now; // relative texts (the scan's age) measure against it
    std::optional<VolumeCapacity> capacity; // live capacity of the startup disk
    std::optional<WidgetSummary> summary; // absent before the first scan
    std::optional<UsageHistory> history;
    std::vector<MountedVolume> volumes; // the other volumes, listed under the startup disk
    std::set<std::string> ejecting; // ids of volumes whose eject is under way
    std::map<std::string, std::string> ejectNotes; // volume id → why its last eject failed
    MenuBarTab tab = MenuBarTab::overview;
    std::set<std::string> skipped; // safe-to-clean category ids the user unticked
    double maxHeight = 640; // the panel grows with its page up to this and scrolls beyond
    std::vector<LiveRates::Rate> rates; // oldest first
    std::optional<DiskActivity> activity; // per-minute series of the last hour
    std::vector<DailyActivity::Day> days; // recorded days plus today's live bytes
    MenuBarActivityRange activityRange = MenuBarActivityRange::minute;
    std::vector<AppDiskUse::Row> apps; // in the live table's order and number
    bool appsMeasuring = false; // the per-app table has no full interval yet
    bool updating = false; // a background scan the owner asked for has not produced a newer summary

    // The live capacity, else one made from the scan summary (never with a purgeable figure), else none.
    std::optional<VolumeCapacity> shownCapacity() const
    {
        if (capacity || !summary)
            return capacity;
        return VolumeCapacity { summary->volumeName, summary->totalBytes, summary->freeBytes, std::nullopt };
    }
};

} // namespace sorvik
