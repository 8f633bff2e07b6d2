#pragma once
// A render of the main window as the desktop shows it: its title bar (where the subtitle lives) above
// the window's content and, when the scene asks, one toolbar menu open below its button. The window
// and the app model behind it live inside the shot.

#include "tools/render-pages/RenderContext.h"
#include "tools/render-pages/window/WindowScene.h"

#include <QLabel>

#include <memory>

namespace sorvik::render {

class WindowShot : public QLabel
{
    Q_OBJECT
public:
    WindowShot(RenderContext &context, WindowScene scene);
    ~WindowShot() override;

    // Takes the picture once the scene has settled; false until then.
    bool capture();

private:
    struct Rig;

    QPixmap compose(const QPixmap &content, const QPixmap &menu, QPoint menuAt) const;

    WindowScene m_scene;
    std::unique_ptr<Rig> m_rig;
    bool m_captured = false;
};

} // namespace sorvik::render
