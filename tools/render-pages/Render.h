#pragma once
// One picture render-pages writes: a view in one state, built from fixture data. The file is named
// "<view>-<state>-<light|dark>.png".

#include "tools/render-pages/RenderContext.h"

#include <QString>

#include <functional>

class QWidget;

namespace sorvik::render {

struct Render
{
    QString view; // "kit", a sidebar item's name ("overview", "largeFiles", …), "window", …
    QString state;
    // The widget to grab: a top-level widget the runner shows, grabs and deletes.
    std::function<QWidget *(RenderContext &)> build;
    // When set, the runner waits (up to a time-out) until it answers true: for work off the main thread.
    std::function<bool(QWidget *)> ready;

    QString name() const { return view + QLatin1Char('-') + state; }
};

} // namespace sorvik::render
