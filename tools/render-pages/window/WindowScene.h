#pragma once
// One state of the main window for a render: what the fixture engine answers, what is done to the model
// once the window stands, when the state has settled, and which toolbar menu to show open.

#include "tools/render-pages/window/FixtureEngine.h"

#include <QSize>

#include <functional>
#include <optional>
#include <string>

class QToolButton;

namespace sorvik {
class AppModel;
class MainWindow;
} // namespace sorvik

namespace sorvik::render {

struct WindowScene
{
    FixtureEngine::Answers answers;
    // The engine does not start, with this reason.
    std::optional<std::string> startFailure;
    QSize size { 980, 620 };
    bool activeWindow = true;
    std::function<void(AppModel &, MainWindow &)> prepare;
    std::function<bool(AppModel &)> settled;
    std::function<QToolButton *(MainWindow &)> openMenu;
};

} // namespace sorvik::render
