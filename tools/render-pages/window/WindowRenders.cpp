// The main window: empty, scanning and scanned, the sidebar's selections and badge, the engine that
// could not start, the smallest size, and the toolbar's menus open.

#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/shell/EditOverviewActions.h"
#include "Disk_Sorvik/shell/MainToolbar.h"
#include "Disk_Sorvik/shell/MainWindow.h"
#include "Disk_Sorvik/shell/PrimaryActions.h"
#include "Disk_Sorvik/shell/ScopeMenu.h"
#include "Disk_Sorvik/shell/Sidebar.h"
#include "SorvikKit/shell/VerifiedTransport.h"
#include "tools/render-pages/EngineLines.h"
#include "tools/render-pages/RenderList.h"
#include "tools/render-pages/window/WindowScenes.h"

#include <QToolButton>

#include <chrono>

namespace sorvik::render {
namespace {

// The view half of the name for each render below; the state string passed beside it tells them
// apart.
const QString kView = QStringLiteral("window");

// A saved scan of the drive that started five minutes ago.
std::string recentReport()
{
    // Counted back from the moment the scene is built, so the scan's age stays about five minutes
    // whenever the renders run.
    const auto started = unixMsAgo(std::chrono::minutes(5));
    // Must stay free of newlines, since the fixture engine splits an answer at them and parses
    // each piece as JSON. The allocated_bytes value is exactly 7 GiB (7 × 1073741824).
    return R"({"schema_version":5,"command":"report","status":"ok","exit_code":0,"errors":[],"warnings":[],)"
           R"("scan_id":"b82e04d1-95a3-4c7f-8e2b-61d9f0a3c5e7","started_at_unix_ms":)" +
        std::to_string(started) +
        R"(,"elapsed_ms":2318,"scope":{"kind":"drive","root":{"display":"/","lossy":false}},)"
        R"("metrics":{"files_seen":96412,"allocated_bytes":7516192768}})";
}

using Scenes = WindowScenes;

WindowScene withoutReport()
{
    return Scenes::withoutReport();
}

// Replaces the "no report" answer with the saved scan and keeps the inherited prepare, which loads
// it. The stricter settled also waits for the report itself, so the picture can't show the window
// before the scan has arrived.
WindowScene scanned()
{
    WindowScene scene = withoutReport();
    scene.answers["report"] = recentReport();
    scene.settled = [](AppModel &model) {
        return Scenes::engineReady(model) && model.scan().report().has_value();
    };
    return scene;
}

void addStates(RenderList &list)
{
    WindowScenes::add(list, kView, QStringLiteral("empty"), withoutReport());

    WindowScene scanning = withoutReport();
    // The scene answers only access and report, so a command outside those two gets no reply and
    // its job stays running for the picture.
    scanning.prepare = [](AppModel &model, MainWindow &) {
        model.scan().loadSaved();
        model.scan().scan();
    };
    // Waits for the running job instead of the loaded state, which alone could be reached before
    // the scan shows.
    scanning.settled = [](AppModel &model) {
        return Scenes::engineReady(model) && model.scan().job().is(ScanJob::Kind::scanning);
    };
    WindowScenes::add(list, kView, QStringLiteral("scanning"), scanning);

    WindowScenes::add(list, kView, QStringLiteral("scanned"), scanned());

    WindowScene inactive = scanned();
    // The shot then skips making its window the active one before the grab.
    inactive.activeWindow = false;
    WindowScenes::add(list, kView, QStringLiteral("inactive"), inactive);

    WindowScene stopped = withoutReport();
    stopped.startFailure = VerifiedTransport::damagedMessage();
    // The inherited condition asks for a Ready engine, which a failed start doesn't give, so this
    // one waits for Stopped. It still needs hasLoaded, so the load must have finished as well.
    stopped.settled = [](AppModel &model) {
        return model.engine().state().kind == EngineStore::State::Kind::Stopped && model.scan().hasLoaded();
    };
    WindowScenes::add(list, kView, QStringLiteral("engine-stopped"), stopped);

    WindowScene smallest = scanned();
    smallest.size = { MainWindow::kMinimumWidth, MainWindow::kMinimumHeight };
    WindowScenes::add(list, kView, QStringLiteral("minimum"), smallest);
}

// Assigning prepare replaces the inherited one rather than adding to it. Each scene here therefore
// calls loadSaved itself; without that call, nothing in the scene would ask for the report its
// settled waits for.
void addSidebar(RenderList &list)
{
    WindowScene settings = scanned();
    settings.prepare = [](AppModel &model, MainWindow &) {
        model.scan().loadSaved();
        model.navigation().setSelection(SidebarItem::settings);
    };
    WindowScenes::add(list, kView, QStringLiteral("selection-settings"), settings);

    WindowScene nothing = scanned();
    nothing.prepare = [](AppModel &model, MainWindow &) {
        model.scan().loadSaved();
        // An empty optional clears the selection, so no sidebar item is chosen.
        model.navigation().setSelection(std::nullopt);
    };
    WindowScenes::add(list, kView, QStringLiteral("selection-none"), nothing);

    WindowScene badge = scanned();
    badge.prepare = [](AppModel &model, MainWindow &window) {
        model.scan().loadSaved();
        // The count is set on the sidebar directly, not through the model, so the badge doesn't
        // depend on the report's contents.
        window.sidebar()->setWorthFixingCount(3);
    };
    WindowScenes::add(list, kView, QStringLiteral("sidebar-badge"), badge);
}

void addToolbar(RenderList &list)
{
    WindowScene scopeMenu = scanned();
    // Only names the button; the shot draws that button's menu below it once the scene has
    // settled.
    scopeMenu.openMenu = [](MainWindow &window) -> QToolButton * {
        return window.toolbar()->scopeMenu();
    };
    WindowScenes::add(list, kView, QStringLiteral("scope-menu"), scopeMenu);

    WindowScene home = withoutReport();
    home.prepare = [](AppModel &model, MainWindow &) {
        model.scan().select(ScanScope::home(), false);
    };
    // The scope is checked along with the load, so a picture is not taken while another scope is
    // still selected.
    home.settled = [](AppModel &model) {
        return Scenes::engineReady(model) && model.scan().hasLoaded() && model.scan().scope() == ScanScope::home();
    };
    WindowScenes::add(list, kView, QStringLiteral("scope-home"), home);

    WindowScene editing = scanned();
    editing.prepare = [](AppModel &model, MainWindow &) {
        model.scan().loadSaved();
        // The card is hidden before editing begins, so the layout being edited already lacks it.
        model.overviewLayout().update([](const OverviewLayout &layout) { return layout.hide(OverviewCard::change); });
        model.overviewLayout().beginEditing(false);
    };
    WindowScenes::add(list, kView, QStringLiteral("editing"), editing);

    // Copies the editing scene with its prepare, so the change card is hidden and editing is on by
    // the time the button is looked up.
    WindowScene addCard = editing;
    addCard.openMenu = [](MainWindow &window) -> QToolButton * {
        return window.toolbar()->primaryActions()->editActions()->addCard();
    };
    WindowScenes::add(list, kView, QStringLiteral("add-card-menu"), addCard);
}

} // namespace

// Scenes are built and added in this order: states, sidebar, toolbar.
void windowRenders(RenderList &list)
{
    addStates(list);
    addSidebar(list);
    addToolbar(list);
}

} // namespace sorvik::render
