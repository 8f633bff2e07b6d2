#include "tools/render-pages/window/WindowShot.h"

#include "Disk_Sorvik/app/AppActivation.h"
#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/kit/appearance/AppAppearance.h"
#include "Disk_Sorvik/kit/theme/Theme.h"
#include "Disk_Sorvik/kit/theme/Typography.h"
#include "Disk_Sorvik/shell/MainWindow.h"
#include "Disk_Sorvik/shell/PageContext.h"
#include "SorvikKit/channel/QtExecutor.h"
#include "SorvikKit/channel/SerialExecutor.h"
#include "shared/settings/LocalNotificationCenter.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tools/render-pages/window/RefusingEngine.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace sorvik::render {
namespace {

constexpr int kTitleBarHeight = 30;

// A preview is never the app in front.
class StillActivation final : public AppActivation
{
public:
    bool isActive() const override { return false; }
    void activate() override { }
};

EngineClient::TransportFactory transports(const WindowScene &scene)
{
    return [answers = scene.answers, failure = scene.startFailure]() -> std::unique_ptr<EngineTransport> {
        if (!failure)
            return std::make_unique<FixtureEngine>(answers);
        return std::make_unique<RefusingEngine>(*failure);
    };
}

} // namespace

struct WindowShot::Rig
{
    Rig(RenderContext &context, const WindowScene &scene)
        : appearance(settings, nullptr, notices, context.appLook)
        , model(AppServices { .main = main,
                              .background = background,
                              .clock = clock,
                              .defaults = settings,
                              .activation = activation,
                              .engineTransport = transports(scene),
                              .startupDisk = [] { return std::optional<VolumeCapacity>(); },
                              .activity =
                                  [] {
                                      return std::optional<DiskActivity>();
                                  } })
        , window(pages, "Computer")
    { }

    QtExecutor main;
    SerialExecutor background { "render-disk" };
    SystemClock clock;
    MemorySettingsStore settings;
    LocalNotificationCenter notices;
    AppAppearance appearance;
    StillActivation activation;
    AppModel model;
    PageContext pages { model, appearance };
    MainWindow window;
};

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
    QCoreApplication::processEvents();
    const QPixmap content = window.grab();

    QPixmap menuPicture;
    QPoint menuAt;
    if (QToolButton *button = m_scene.openMenu ? m_scene.openMenu(window) : nullptr) {
        // Drawn as it would drop down, without opening it: a popup wants a real screen.
        QMenu *menu = button->menu();
        menu->ensurePolished();
        menu->adjustSize();
        menuPicture = menu->grab();
        menuAt = button->mapTo(&window, QPoint(0, button->height() + 2));
    }
    const QPixmap picture = compose(content, menuPicture, menuAt);
    setPixmap(picture);
    setFixedSize(picture.deviceIndependentSize().toSize());
    m_captured = true;
    return true;
}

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
