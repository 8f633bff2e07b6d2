#pragma once
// The Overview's stores as the app model holds them: what the Overview page and its tests are built from.

#include "Disk_Sorvik/overview/OverviewStores.h"

namespace sorvik {

class AppModel;

OverviewStores overviewStoresOf(AppModel &model);

} // namespace sorvik
