// The cleaning area's views: the approval panels for terminals and agents, the Overview's Safe to Clean
// card and Trash button, and their review sheets.

#include "tools/render-pages/RenderList.h"
#include "tools/render-pages/cleaning/ApprovalPanelRenders.h"
#include "tools/render-pages/cleaning/OverviewCleaningRenders.h"

namespace sorvik::render {

void cleaningRenders(RenderList &list)
{
    approvalPanelRenders(list);
    overviewCleaningRenders(list);
}

} // namespace sorvik::render
