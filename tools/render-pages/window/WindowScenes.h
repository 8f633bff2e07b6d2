#pragma once
// The scenes every render of the whole window starts from, and how a scene becomes a render.

#include "tools/render-pages/RenderList.h"
#include "tools/render-pages/window/WindowScene.h"

namespace sorvik {
class AppModel;
}

namespace sorvik::render {

class WindowScenes
{
public:
    WindowScenes() = delete;

    static bool engineReady(AppModel &model);
    // The engine ready, access granted, no saved scan (asked for once the window stands).
    static WindowScene withoutReport();
    // A render of the whole window in the scene, named view-state.
    static void add(RenderList &list, const QString &view, const QString &state, WindowScene scene);
};

} // namespace sorvik::render
