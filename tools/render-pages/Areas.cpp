/*
 * Includes the area list twice, first to declare each area's function and then to call them in
 * order.
 */
#include "tools/render-pages/RenderList.h"

namespace sorvik::render {

#define RENDER_AREA(name) void name##Renders(RenderList &list);
#include "tools/render-pages/Areas.inc"
#undef RENDER_AREA

void addAllRenders(RenderList &list)
{
#define RENDER_AREA(name) name##Renders(list);
#include "tools/render-pages/Areas.inc"
#undef RENDER_AREA
}

} // namespace sorvik::render
