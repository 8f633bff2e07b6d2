#pragma once
// The stores the Overview page, its report and its cards read, the clock their times are taken from,
// the desktop's settings for reading files and the shared container. A view takes the ones it needs
// from here.

#include "SorvikKit/shell/SidebarItem.h"
#include "shared/files/SharedFilesReader.h"

#include <functional>
#include <optional>

namespace sorvik {

class AccessStore;
class CapacityStore;
class ChangeStore;
class CleanupStore;
class Clock;
class EngineStore;
class JobCenter;
class LargeFilesStore;
class MonitorStore;
class NavigationModel;
class OverviewLayoutStore;
class OverviewStore;
class ScanStore;
class SettingsStore;
class TrashStore;

struct OverviewStores
{
    ScanStore &scan;
    EngineStore &engine;
    AccessStore &access;
    OverviewStore &overview;
    OverviewLayoutStore &layout;
    LargeFilesStore &largeFiles;
    CapacityStore &capacity;
    ChangeStore &change;
    CleanupStore &cleanup;
    TrashStore &trash;
    SettingsStore &defaults;
    JobCenter &jobs;
    NavigationModel &navigation;
    const Clock &clock;
    MonitorStore &monitor;
    // The app's reader of the monitor's activity files; none leaves them absent.
    SharedFilesReader *files = nullptr;
    // Opens the desktop's settings where apps are allowed to read files; answers whether they opened.
    std::function<bool()> openAccessSettings = {};
    // Whether the app has the page of a sidebar row (a category links to it only then).
    std::function<bool(SidebarItem)> hasPage = [](SidebarItem) {
        return false;
    };
};

} // namespace sorvik
