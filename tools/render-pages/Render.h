#pragma once
// One picture render-pages writes: a view in one state, built from fixture data. The file is named
// "<view>-<state>-<light|dark>.png".

#include "Disk_Sorvik/kit/theme/Look.h"

#include <QString>

#include <functional>

class QWidget;

namespace sorvik {
class AppLook;
namespace platform {
class DesktopAppearance;
}
} // namespace sorvik

namespace sorvik::render {

// What a render's builder may use. The look and the desktop's contrast are reset before each render.
struct RenderContext
{
    Look look = Look::light;
    AppLook &appLook;
    platform::DesktopAppearance &desktop;
    QString fixtures; // a folder that lives for the whole run

    // Writes a fixture file (once per run) and returns its path.
    QString fixture(const QString &name, const QByteArray &contents) const;
};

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
