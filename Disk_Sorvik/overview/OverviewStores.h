#pragma once
// The stores the Overview page, its report and its cards read, and the clock their times are taken
// from. A view takes the ones it needs from here.

namespace sorvik {

class AccessStore;
class AppModel;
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

    static OverviewStores of(AppModel &model);
};

} // namespace sorvik
