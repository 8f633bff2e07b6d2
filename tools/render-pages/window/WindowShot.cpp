/*
 * Builds a window with its own app, lets the scene act on it, and paints the result into a label.
 * The constructor shows the window off screen, starts the engine and runs prepare; capture is then
 * called until the scene has settled. It grabs the content and, if asked, a menu, and compose
 * joins them under a drawn title bar.
 */
#include "tools/render-pages/window/WindowShot.h"

#include "Disk_Sorvik/shell/MainWindow.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "tools/render-pages/window/FixtureApp.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace sorvik::render {
namespace {

constexpr int kTitleBarHeight = 30;

} // namespace

// Member order matters: window and model are built from app, and destruction in reverse takes the
// window down first.
struct WindowShot::Rig
{
    Rig(RenderContext &context, const WindowScene &scene)
        : app(context, scene.answers, scene.startFailure)
        , window(app.pages, "Computer")
        , model(app.model)
    { }

    FixtureApp app;
    MainWindow window;
    AppModel &model;
};

// Rig reads m_scene, not the moved-from parameter, which works because m_scene is declared before
// m_rig.
WindowShot::WindowShot(RenderContext &context, WindowScene scene)
    : m_scene(std::move(scene))
    , m_rig(std::make_unique<Rig>(context, m_scene))
{
    MainWindow &window = m_rig->window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(m_scene.size);
    window.show();
    m_rig->model.engine().start();
    if (m_scene.prepare)
        m_scene.prepare(m_rig->model, window);
    setText(QStringLiteral(" "));
}

// Defined here, where Rig is complete, as unique_ptr needs to delete it.
WindowShot::~WindowShot() = default;

bool WindowShot::capture()
{
    if (m_captured)
        return true;
    if (m_scene.settled && !m_scene.settled(m_rig->model))
        return false;
    MainWindow &window = m_rig->window;
    if (m_scene.activeWindow)
        QApplication::setActiveWindow(&window);
    // Lets pending activation and layout events take effect before the grab.
    QCoreApplication::processEvents();
    const QPixmap content = window.grab();

    QPixmap menuPicture;
    QPoint menuAt;
    if (QToolButton *button = m_scene.openMenu ? m_scene.openMenu(window) : nullptr) {
        // Drawn as it would drop down, without opening it: a popup wants a real screen.
        QMenu *menu = button->menu();
        // The menu is never shown, so its style and size must be settled by hand before it is
        // grabbed.
        menu->ensurePolished();
        menu->adjustSize();
        menuPicture = menu->grab();
        menuAt = button->mapTo(&window, QPoint(0, button->height() + 2));
    }
    const QPixmap picture = compose(content, menuPicture, menuAt);
    setPixmap(picture);
    // Uses logical size: at pixel ratio 2, a 1960×1300 pixel picture gives a 980×650 label.
    setFixedSize(picture.deviceIndependentSize().toSize());
    m_captured = true;
    return true;
}

// Grows the picture when the menu reaches past the window. With a 980×620 window the base is
// 980×650; a 400 wide menu at x 700 widens it to 1100, and the canvas fill covers the extra strip.
QPixmap WindowShot::compose(const QPixmap &content, const QPixmap &menu, QPoint menuAt) const
{
    const QSize windowSize = content.deviceIndependentSize().toSize();
    QSize size(windowSize.width(), windowSize.height() + kTitleBarHeight);
    menuAt.ry() += kTitleBarHeight;
    if (!menu.isNull()) {
        const QSize menuSize = menu.deviceIndependentSize().toSize();
        size = size.expandedTo(QSize(menuAt.x() + menuSize.width(), menuAt.y() + menuSize.height()));
    }
    QPixmap picture(size * content.devicePixelRatio());
    picture.setDevicePixelRatio(content.devicePixelRatio());
    const Look look = lookOf(&m_rig->window);
    picture.fill(Theme::canvas.resolve(look));
    QPainter painter(&picture);
    const QRect bar(0, 0, windowSize.width(), kTitleBarHeight);
    painter.fillRect(bar, Theme::canvasLine.resolve(look));
    painter.setFont(Typography::font(TextStyle::headline));
    painter.setPen(Theme::ink.resolve(look));
    painter.drawText(bar, Qt::AlignCenter, m_rig->window.windowTitle());
    painter.drawPixmap(0, kTitleBarHeight, content);
    if (!menu.isNull())
        painter.drawPixmap(menuAt, menu);
    return picture;
}

} // namespace sorvik::render

#include "moc_WindowShot.cpp"
