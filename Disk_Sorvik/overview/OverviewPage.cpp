// The Overview's entry in the window's page table.

#include "Disk_Sorvik/overview/OverviewStores.h"
#include "Disk_Sorvik/overview/OverviewView.h"
#include "Disk_Sorvik/shell/PageContext.h"

namespace sorvik {

QWidget *overviewPage(PageContext &context)
{
    OverviewStores stores = OverviewStores::of(context.model);
    stores.openAccessSettings = context.desktop.openAccessSettings;
    return new OverviewView(stores);
}

} // namespace sorvik
