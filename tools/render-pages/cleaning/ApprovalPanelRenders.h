#pragma once
// The approval panel as a terminal's and an agent's request shows it: every section, tasks, what stays,
// before the buttons work, while the engine deletes, its outcome, and the way out of a silent engine.

namespace sorvik::render {

class RenderList;

void approvalPanelRenders(RenderList &list);

} // namespace sorvik::render
