#pragma once
// The Overview's cleaning views: the Safe to Clean card in each state, the Trash button with its
// popover, and the two review sheets.

namespace sorvik::render {

class RenderList;

void overviewCleaningRenders(RenderList &list);

} // namespace sorvik::render
