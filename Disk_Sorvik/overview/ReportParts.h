#pragma once
// The views of other areas that the Overview's report shows: the Trash button at the right of its
// header and the folder browser of its main area. Each is one function its area defines; a part the app
// does not have yet is left out (no Trash button, no "Browse Folders").

#include "Disk_Sorvik/overview/Crumb.h"

#include <functional>
#include <vector>

class QWidget;

namespace sorvik {

struct OverviewStores;

// What the folder browser is made from. It reads the listing and the trail from the overview store.
struct FolderBrowserInputs
{
    OverviewStores &stores;
    // The path of the browsed folder, drive or scanned folder first.
    std::function<std::vector<Crumb>()> crumbs;
    bool driveScan = true;
    // Closes the browser and shows the cards again.
    std::function<void()> backToCategories;
};

struct ReportParts
{
    std::function<QWidget *(OverviewStores &)> trashButton;
    std::function<QWidget *(FolderBrowserInputs &)> folderBrowser;

    // The parts this build of the app has.
    static ReportParts app();
};

} // namespace sorvik
