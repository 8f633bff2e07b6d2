// The cleaning area's views: the approval panels for terminals and agents.

#include "tools/render-pages/RenderList.h"
#include "tools/render-pages/cleaning/ApprovalPanelRenders.h"

namespace sorvik::render {

void cleaningRenders(RenderList &list)
{
    approvalPanelRenders(list);
}

} // namespace sorvik::render
