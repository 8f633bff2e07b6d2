/*
 * Builds four menus whose items act on the app model's stores, then keeps their enabled states in
 * step with those stores. Construction runs in a fixed order: the build functions fill a map from
 * translated title to action, observe() connects the stores' signals, and a first refresh() sets
 * the starting state. From then on a click runs the closure given to add(), the store it changes
 * signals back, and refresh() works out every state again from scratch. Because refresh() finds
 * items by title, the same string has to be used where an item is built and where it is looked up.
 */
#include "Disk_Sorvik/shell/AppCommands.h"

#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/shell/ScopeMenu.h"
#include "SorvikKit/shell/SiteLinks.h"
#include "SorvikUI/controls/QtText.h"

#include <QMenu>
#include <QMenuBar>

namespace sorvik {
namespace {

QKeySequence ctrl(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

} // namespace

// The menus must exist before refresh() runs: it uses what action() returns without a null check,
// so a title that was not added would crash here. The model is kept by reference and has to
// outlive this object.
AppCommands::AppCommands(QMenuBar *bar, AppModel &model, std::string volumeName, PageLookup pages,
                         const DesktopActions &desktop, AppActions app, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_volumeName(std::move(volumeName))
    , m_pages(std::move(pages))
    , m_desktop(desktop)
    , m_app(std::move(app))
{
    buildAppMenu(bar);
    buildViewMenu(bar);
    buildScanMenu(bar);
    buildHelpMenu(bar);
    observe();
    refresh();
}

// The switch names every page and has no default, so a compiler that warns about unhandled enum
// values points here when a page is added. Returning none keeps the page out of the numbered View
// items.
std::optional<int> AppCommands::menuNumber(SidebarItem item)
{
    switch (item) {
    case SidebarItem::overview:
        return 1;
    case SidebarItem::largeFiles:
        return 2;
    case SidebarItem::apps:
        return 3;
    case SidebarItem::devtools:
        return 4;
    case SidebarItem::aiAgents:
        return 5;
    case SidebarItem::duplicates:
        return 6;
    case SidebarItem::optimize:
        return 7;
    case SidebarItem::activity:
        return 8;
    case SidebarItem::search:
    case SidebarItem::settings:
    case SidebarItem::cliAgents:
        break;
    }
    return std::nullopt;
}

// Titles are matched exactly and in translated form; an unknown one gives null.
QAction *AppCommands::action(const QString &title) const
{
    const auto found = m_actions.find(title);
    return found == m_actions.end() ? nullptr : found->second;
}

// Registers the item under its title, so titles have to be unique across all four menus: a second
// item with the same title would take the first one's place in the map, and refresh() would no
// longer reach the first. An empty shortcut leaves the item without a key.
QAction *AppCommands::add(QMenu *menu, const QString &title, std::function<void()> act, const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(title);
    action->setShortcut(shortcut);
    // The wrapper drops the checked flag that triggered() carries, so the closures can take no
    // arguments.
    connect(action, &QAction::triggered, this, [act = std::move(act)] { act(); });
    m_actions[title] = action;
    return action;
}

void AppCommands::buildAppMenu(QMenuBar *bar)
{
    m_appMenu = bar->addMenu(tr("&Disk Sorvik"));
    add(m_appMenu, tr("Check for Updates…"), [this] {
        select(SidebarItem::settings);
        m_model.updates().checkNow();
    });
    add(m_appMenu, tr("Full Disk Access…"), [this] { m_model.access().setSheetPresented(true); });
    add(m_appMenu, tr("Desktop Widget…"), [this] { m_desktop.showWidgets(); });
    add(m_appMenu, tr("Empty Trash…"), [this] {
        select(SidebarItem::overview);
        m_model.trash().setReviewing(true);
    });
    m_appMenu->addSeparator();
    add(
        m_appMenu, tr("Settings…"), [this] { select(SidebarItem::settings); }, ctrl(Qt::Key_Comma));
    m_appMenu->addSeparator();
    add(
        m_appMenu, tr("Quit"), [this] { m_app.quit(); }, ctrl(Qt::Key_Q));
}

void AppCommands::buildViewMenu(QMenuBar *bar)
{
    m_viewMenu = bar->addMenu(tr("&View"));
    add(
        m_viewMenu, tr("Search"),
        [this] {
            select(SidebarItem::search);
            // The focus request is a counter, not a flag: raising it by one gives a new value on
            // each press, even when the search page is already selected and the selection does not
            // change.
            m_model.navigation().setSearchFocus(m_model.navigation().searchFocus() + 1);
        },
        ctrl(Qt::Key_F));
    // The items follow the order of allCases while the digits come from menuNumber(), so the two
    // have to agree for the menu to read 1 to 8 from top to bottom.
    for (const SidebarItem item : sidebar::allCases) {
        const auto number = menuNumber(item);
        if (!number)
            continue;
        // Qt's digit keys have consecutive values, so Key_0 plus 4 is Key_4 and devtools gets
        // Ctrl+4. The actions are also kept by page, which lets refresh() enable them without
        // going through titles.
        m_pageActions[item] = add(
            m_viewMenu, qtText(sidebar::title(item)), [this, item] { select(item); },
            ctrl(static_cast<Qt::Key>(Qt::Key_0 + *number)));
    }
    // Alt+Up and Backspace as well, the keys file managers go up with; the menu shows the first.
    add(
        m_viewMenu, tr("Enclosing Folder"), [this] { goUp(); }, ctrl(Qt::Key_Up))
        ->setShortcuts({ ctrl(Qt::Key_Up), QKeySequence(Qt::ALT | Qt::Key_Up), QKeySequence(Qt::Key_Backspace) });
    add(m_viewMenu, tr("Edit Overview"), [this] {
        select(SidebarItem::overview);
        // The argument is true while a job runs. It is read at the click, not taken from the last
        // refresh().
        m_model.overviewLayout().beginEditing(!m_model.jobs().isIdle());
    });
    m_viewMenu->addSeparator();
}

void AppCommands::buildScanMenu(QMenuBar *bar)
{
    m_scanMenu = bar->addMenu(tr("&Scan"));
    add(
        m_scanMenu, tr("Scan"), [this] { m_model.scan().scan(); }, ctrl(Qt::Key_R));
    add(
        m_scanMenu, tr("Stop"), [this] { m_model.scan().stop(); }, ctrl(Qt::Key_Period));
    m_scanMenu->addSeparator();
    add(m_scanMenu, QString::fromStdString(m_volumeName), [this] { m_model.scan().select(ScanScope::drive(), false); });
    add(m_scanMenu, tr("Home"), [this] { m_model.scan().select(ScanScope::home(), false); });
    add(
        m_scanMenu, tr("Choose Folder…"), [this] { ScopeMenu::chooseFolder(m_model.scan()); }, ctrl(Qt::Key_O));
}

void AppCommands::buildHelpMenu(QMenuBar *bar)
{
    m_helpMenu = bar->addMenu(tr("&Help"));
    // Takes the link function itself rather than its result, so the address is worked out at each
    // click and not while the menu is built.
    const auto open = [this](std::string (*link)()) {
        return [this, link] {
            m_desktop.openUrl(QUrl(QString::fromStdString(link())));
        };
    };
    add(m_helpMenu, tr("Disk Sorvik Help"), open(&SiteLinks::docs));
    add(m_helpMenu, tr("Send Feedback…"), [this] { m_model.feedback().setPresented(true); });
    add(m_helpMenu, tr("Command Line Reference"), open(&SiteLinks::cli));
    m_helpMenu->addSeparator();
    add(m_helpMenu, tr("Privacy Policy"), open(&SiteLinks::privacy));
    add(m_helpMenu, tr("Support"), open(&SiteLinks::support));
    m_helpMenu->addSeparator();
    add(m_helpMenu, tr("Acknowledgements"), [this] { m_app.showAcknowledgements(); });
}

// Each store that refresh() reads has a connection here. A state added to refresh() needs its
// signal added too, or the item keeps its old state until some other store changes.
void AppCommands::observe()
{
    AppModel &m = m_model;
    for (auto changed : { &ScanStore::reportChanged, &ScanStore::jobChanged, &ScanStore::scopeChanged })
        connect(&m.scan(), changed, this, &AppCommands::refresh);
    connect(&m.engine(), &EngineStore::stateChanged, this, &AppCommands::refresh);
    connect(&m.jobs(), &JobCenter::runningChanged, this, &AppCommands::refresh);
    connect(&m.overview(), &OverviewStore::changed, this, &AppCommands::refresh);
    connect(&m.navigation(), &NavigationModel::selectionChanged, this, &AppCommands::refresh);
    connect(&m.updates(), &UpdateStore::changed, this, &AppCommands::refresh);
    connect(&m.overviewLayout(), &OverviewLayoutStore::editingChanged, this, &AppCommands::refresh);
    connect(&m.trash(), &TrashStore::listingChanged, this, &AppCommands::refresh);
}

void AppCommands::refresh()
{
    const bool idle = m_model.jobs().isIdle();
    const auto &report = m_model.scan().report();
    const UpdateState &update = m_model.updates().state();
    // An update that waits for the restart counts as busy as well, so no new check can be started
    // over it.
    const bool updateBusy = std::holds_alternative<UpdateState::Checking>(update.value) ||
        std::holds_alternative<UpdateState::Downloading>(update.value) ||
        std::holds_alternative<UpdateState::Verifying>(update.value) ||
        std::holds_alternative<UpdateState::ReadyToRestart>(update.value);

    action(tr("Check for Updates…"))->setEnabled(!updateBusy && hasPage(SidebarItem::settings));
    const auto &trash = m_model.trash().listing();
    // Without a listing, or after it failed, the review loads the Trash again; only a known empty one is off.
    action(tr("Empty Trash…"))->setEnabled(idle && report && (!trash || !trash->isEmpty()));
    action(tr("Settings…"))->setEnabled(hasPage(SidebarItem::settings));
    action(tr("Search"))->setEnabled(hasPage(SidebarItem::search));
    for (const auto &[item, pageAction] : m_pageActions)
        pageAction->setEnabled(hasPage(item));

    // No selection counts as the overview.
    const bool onOverview = m_model.navigation().selection().value_or(SidebarItem::overview) == SidebarItem::overview;
    // A folder scan's trail already holds one entry at its root, so going up needs at least two:
    // with a trail of 1 the item is off in a folder scan but on in any other.
    const std::size_t rootLevel = m_model.overview().isFolderScan() ? 1 : 0;
    action(tr("Enclosing Folder"))
        ->setEnabled(hasPage(SidebarItem::overview) && onOverview && m_model.overview().trail().size() > rootLevel);
    // Editing needs a report to show, no running job and no editing under way; a report whose
    // scope kind is "path" rules it out.
    action(tr("Edit Overview"))
        ->setEnabled(hasPage(SidebarItem::overview) && idle && !m_model.overviewLayout().isEditing() && report &&
                     report->scope.kind != "path");

    action(tr("Scan"))->setEnabled(idle && m_model.engine().state().kind == EngineStore::State::Kind::Ready);
    // Stop looks at the scan's own job rather than at idle, so a running job of another kind does
    // not enable it.
    action(tr("Stop"))->setEnabled(m_model.scan().job().is(ScanJob::Kind::scanning));
    // These have to be the very strings buildScanMenu() used, the untranslated volume name
    // included.
    for (const QString &scope : { QString::fromStdString(m_volumeName), tr("Home"), tr("Choose Folder…") })
        action(scope)->setEnabled(idle);
}

void AppCommands::select(SidebarItem item)
{
    m_model.navigation().setSelection(item);
}

// Asks for a depth one less than the trail's: 3 entries give goBack(2), and a single entry gives
// goBack(0). An empty trail does nothing.
void AppCommands::goUp()
{
    const auto depth = static_cast<std::ptrdiff_t>(m_model.overview().trail().size());
    if (depth > 0)
        m_model.overview().goBack(depth - 1);
}

} // namespace sorvik

#include "moc_AppCommands.cpp"
