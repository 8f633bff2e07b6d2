#pragma once
// The stores the Overview page, its report and its cards read, the clock their times are taken from,
// and the desktop's settings for reading files. A view takes the ones it needs from here.

#include <functional>

namespace sorvik {

class AccessStore;
class AppModel;
class CapacityStore;
class ChangeStore;
class Clock;
class EngineStore;
class JobCenter;
class LargeFilesStore;
class MonitorStore;
class NavigationModel;
class OverviewLayoutStore;
class OverviewStore;
class ScanStore;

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
    JobCenter &jobs;
    NavigationModel &navigation;
    const Clock &clock;
    MonitorStore &monitor;
    // Opens the desktop's settings where apps are allowed to read files; answers whether they opened.
    std::function<bool()> openAccessSettings = {};

    static OverviewStores of(AppModel &model);
};

} // namespace sorvik
