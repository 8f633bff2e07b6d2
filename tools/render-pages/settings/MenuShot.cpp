/*
 * Composes a picture of a menu bar and one open menu from two separate grabs. The constructor
 * starts the engine and asks for the saved scan; capture() then has to be called until both are
 * there. It paints the bar and the menu into one pixmap, keeps that as the label's content, and
 * from then on returns true without drawing again.
 */
#include "tools/render-pages/settings/MenuShot.h"

#include "Disk_Sorvik/shell/AppCommands.h"
#include "SorvikUI/theme/Theme.h"
#include "tools/render-pages/EngineLines.h"
#include "tools/render-pages/window/FixtureApp.h"

#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include <chrono>

namespace sorvik::render {
namespace {

constexpr int kBarWidth = 640;
constexpr int kBelowMenu = 24;

// Worked out for each rig, so the scan is five minutes old when its app is made.
std::string driveReport()
{
    const auto started = unixMsAgo(std::chrono::minutes(5));
    return R"({"schema_version":5,"command":"report","status":"ok","exit_code":0,"errors":[],"warnings":[],)"
           R"("scan_id":"b82e04d1","started_at_unix_ms":)" +
        std::to_string(started) +
        R"(,"elapsed_ms":2318,"scope":{"kind":"drive","root":{"display":"/","lossy":false}},)"
        R"("metrics":{"files_seen":96412,"allocated_bytes":7516192768}})";
}

} // namespace

// The order of the members matters: the commands take the address of the bar and a reference into
// the app's model, so both must be built before them and destroyed after them.
struct MenuShot::Rig
{
    explicit Rig(RenderContext &context)
        : app(context, { { "report", driveReport() } })
    {
        // Lets show() lay the bar out without a window appearing on the screen.
        bar.setAttribute(Qt::WA_DontShowOnScreen);
        bar.resize(kBarWidth, bar.sizeHint().height());
    }

    FixtureApp app;
    QMenuBar bar;
    AppCommands commands { &bar,
                           app.model,
                           "Computer",
                           PageRegistry::lookup(),
                           DesktopActions::none(),
                           AppCommands::AppActions { [] {},
                                                     [] {
                                                     } } };
};

MenuShot::MenuShot(RenderContext &context, Menu menu)
    : m_menu(menu)
    , m_rig(std::make_unique<Rig>(context))
{
    m_rig->app.model.engine().start();
    m_rig->app.model.scan().loadSaved();
    m_rig->bar.show();
    setText(QStringLiteral(" "));
}

MenuShot::~MenuShot() = default;

bool MenuShot::capture()
{
    if (m_captured)
        return true;
    AppModel &model = m_rig->app.model;
    if (model.engine().state().kind != EngineStore::State::Kind::Ready || !model.scan().report())
        return false;
    QMenuBar &bar = m_rig->bar;
    const AppCommands &commands = m_rig->commands;
    QMenu *menu = m_menu == Menu::app ? commands.appMenu()
        : m_menu == Menu::view        ? commands.viewMenu()
        : m_menu == Menu::scan        ? commands.scanMenu()
                                      : commands.helpMenu();
    // Drawn as it would drop down, without opening it: a popup wants a real screen.
    menu->ensurePolished();
    menu->adjustSize();
    const QPixmap barPicture = bar.grab();
    const QPixmap menuPicture = menu->grab();
    const QRect title = bar.actionGeometry(menu->menuAction());
    const QSize menuSize = menuPicture.deviceIndependentSize().toSize();
    // Wide enough for a menu that reaches past the bar: a title at x 500 with a menu 200 wide
    // makes 700 instead of 640.
    const QSize size(std::max(kBarWidth, title.x() + menuSize.width()), bar.height() + menuSize.height() + kBelowMenu);
    // The size is in logical pixels, so at a ratio of 2 a width of 640 needs 1280 real ones.
    QPixmap picture(size * barPicture.devicePixelRatio());
    picture.setDevicePixelRatio(barPicture.devicePixelRatio());
    picture.fill(Theme::canvas.resolve(lookOf(&bar)));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, barPicture);
    painter.drawPixmap(title.x(), bar.height(), menuPicture);
    // Painting has to end before the pixmap is handed to the label.
    painter.end();
    setPixmap(picture);
    setFixedSize(size);
    m_captured = true;
    return true;
}

} // namespace sorvik::render

#include "moc_MenuShot.cpp"
