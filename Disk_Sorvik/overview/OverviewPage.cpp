// The Overview's entry in the window's page table.

#include "Disk_Sorvik/overview/OverviewStores.h"
#include "Disk_Sorvik/overview/OverviewView.h"
#include "Disk_Sorvik/shell/PageContext.h"

namespace sorvik {

QWidget *overviewPage(PageContext &context)
{
    return new OverviewView(OverviewStores::of(context.model));
}

} // namespace sorvik
