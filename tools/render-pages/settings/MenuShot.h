#pragma once
// A render of the menu bar with one of its menus dropped down below its title, over a fixture app whose
// engine is ready and whose drive scan is loaded.

#include "tools/render-pages/RenderContext.h"

#include <QLabel>

#include <memory>

namespace sorvik::render {

struct FixtureApp;

class MenuShot : public QLabel
{
    Q_OBJECT
public:
    enum class Menu { app, view, scan, help };

    MenuShot(RenderContext &context, Menu menu);
    ~MenuShot() override;

    // Takes the picture once the app has settled; false until then.
    bool capture();

private:
    struct Rig;

    Menu m_menu;
    std::unique_ptr<Rig> m_rig;
    bool m_captured = false;
};

} // namespace sorvik::render
