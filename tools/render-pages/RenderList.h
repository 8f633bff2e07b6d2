#pragma once
// The renders of every area, in the order the areas are listed in Areas.inc.

#include "tools/render-pages/Render.h"

#include <vector>

namespace sorvik::render {

class RenderList
{
public:
    void add(Render render) { m_renders.push_back(std::move(render)); }
    void add(const QString &view, const QString &state, std::function<QWidget *(RenderContext &)> build,
             std::function<bool(QWidget *)> ready = {})
    {
        add(Render { view, state, std::move(build), std::move(ready) });
    }
    const std::vector<Render> &renders() const { return m_renders; }

private:
    std::vector<Render> m_renders;
};

// Every area's renders, in the order of Areas.inc.
void addAllRenders(RenderList &list);

} // namespace sorvik::render
