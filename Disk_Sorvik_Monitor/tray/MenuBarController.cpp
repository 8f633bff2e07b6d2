/*
 * Runs the tray icon and its drop-down panel. One timer, paced by what is on screen, drives
 * refresh, which samples the disk, redraws the icon and rebuilds the panel only if it would look
 * different. Shared files arrive separately through filesRead, which keeps the latest snapshot and
 * may ask the app for a background scan. A change that affects pace or visibility sets its field
 * first and then calls updateTimer, which reads those fields. panelState gathers what the panel
 * shows from the members, and clicks come back through actions. Slow work answers by posting to
 * the main executor, guarded by a QPointer.
 */
#include "Disk_Sorvik_Monitor/tray/MenuBarController.h"

#include "Disk_Sorvik_Monitor/tray/PanelPlacement.h"
#include "Disk_Sorvik_Monitor/tray/PanelWindow.h"
#include "Disk_Sorvik_Monitor/tray/TrayIcon.h"
#include "SorvikUI/appearance/AppLook.h"
#include "SorvikWidgetViews/icon/MenuBarIcon.h"
#include "SorvikWidgetViews/pages/MenuBarPanel.h"
#include "platform/instance/LinkOpener.h"
#include "shared/files/RingParts.h"
#include "shared/files/WidgetFormat.h"
#include "shared/history/FillForecast.h"
#include "shared/history/HistoryLine.h"
#include "shared/history/UsageTimeline.h"
#include "shared/settings/MenuBarActivityRange.h"
#include "shared/settings/MenuBarTab.h"
#include "shared/settings/SharedSettingsNotices.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include <cmath>
#include <utility>

namespace sorvik {
namespace {

using namespace std::chrono_literals;

// The tray icon's place, else a point at the pointer, and the screen it is on.
std::pair<QRect, QScreen *> anchorOf(const TrayIcon &tray)
{
    // An invalid rectangle means the tray does not tell where its icon is; a one-pixel square at
    // the pointer takes its place.
    QRect anchor = tray.geometry();
    if (!anchor.isValid())
        anchor = QRect(QCursor::pos(), QSize(1, 1));
    QScreen *screen = QGuiApplication::screenAt(anchor.center());
    // screenAt is null for a point outside the screens. primaryScreen may be null as well, so
    // callers test the result.
    return { anchor, screen ? screen : QGuiApplication::primaryScreen() };
}

// The startup disk as the panel's pages show it: its texts, and the shares its ring and bar draw to
// a thousandth (finer than a pixel of either). Free space moves several times a second on a busy disk
// while "56.82 GB free" stays the same.
struct ShownCapacity
{
    std::string name;
    bool isLow = false;
    std::vector<std::string> texts;
    std::vector<std::pair<std::string, long>> drawn; // ring part id → thousandths; "" the drive's bar
    std::vector<UsageTimeline::Period> periods;
    bool operator==(const ShownCapacity &) const = default;
};

// Reduces the state to what can be seen, so that looksAlike can compare two refreshes with ==;
// nullopt when there is no capacity to show.
std::optional<ShownCapacity> shownCapacity(const MenuBarPanelState &state)
{
    const std::optional<VolumeCapacity> capacity = state.shownCapacity();
    if (!capacity)
        return std::nullopt;
    const UsageHistory *history = state.history ? &*state.history : nullptr;
    // Rounds to whole thousandths: 0.4562 and 0.4564 both give 456 and compare equal, while 0.4566
    // gives 457.
    const auto thousandths = [](double fraction) {
        return std::lround(fraction * 1000);
    };
    ShownCapacity shown { capacity->name, capacity->isLow(), {}, {}, {} };
    shown.texts = {
        WidgetFormat::usedShare(capacity->usedBytes(), capacity->totalBytes),
        WidgetFormat::bytes(capacity->freeBytes),
        WidgetFormat::bytes(capacity->totalBytes),
        WidgetFormat::compactBytes(capacity->freeBytes),
        WidgetFormat::compactBytes(capacity->totalBytes),
        WidgetFormat::bytes(capacity->purgeableBytes().value_or(0)),
        HistoryLine::text(history, ChangePeriod::week, capacity->usedBytes(), false, state.now).value_or(""),
        FillForecast::text(history, capacity, state.now).value_or("")
    };
    for (const RingParts::Part &part : RingParts::make(state.summary, *capacity))
        shown.drawn.emplace_back(part.id(), thousandths(part.fraction));
    if (capacity->totalBytes > 0)
        shown.drawn.emplace_back("", thousandths(double(capacity->usedBytes()) / double(capacity->totalBytes)));
    shown.periods = UsageTimeline::periods(history, capacity->usedBytes(), state.now);
    return shown;
}

// Whether a panel built from b would look the same as one built from a: every field of the state that
// the selected tab shows, as it shows it, and relative times within the same minute.
bool looksAlike(const MenuBarPanelState &a, const MenuBarPanelState &b)
{
    using std::chrono::floor;
    using std::chrono::minutes;
    // Times are compared by whole minute: 10:01:01 and 10:01:58 look alike, 10:00:59 and 10:01:01
    // do not, so texts that depend on the time are renewed as each minute turns.
    if (a.tab != b.tab || floor<minutes>(a.now) != floor<minutes>(b.now) || a.summary != b.summary ||
        a.history != b.history || a.volumes != b.volumes || a.ejecting != b.ejecting || a.ejectNotes != b.ejectNotes ||
        a.skipped != b.skipped || a.maxHeight != b.maxHeight || a.activityRange != b.activityRange ||
        a.updating != b.updating)
        return false;
    // The Clean tab names the disk in its header and shows no live figure of it.
    const auto name = [](const MenuBarPanelState &state) {
        return state.capacity ? std::optional(state.capacity->name) : std::nullopt;
    };
    if (a.tab == MenuBarTab::clean ? name(a) != name(b) : shownCapacity(a) != shownCapacity(b))
        return false;
    // The remaining fields matter on the Activity tab alone; compared elsewhere, a new sample
    // would rebuild a panel that does not show them.
    if (a.tab != MenuBarTab::activity)
        return true;
    return a.rates == b.rates && a.activity == b.activity && a.days == b.days && a.apps == b.apps &&
        a.appsMeasuring == b.appsMeasuring;
}

} // namespace

// Loads the stored settings, tab and range and connects the menu, the tray and the file reader,
// but shows nothing: the item is created in applyVisibility, first called from start(). The tray
// and reader callbacks capture this directly, so the destructor has to withdraw them.
MenuBarController::MenuBarController(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_log("com.qetra.DiskSorvik.Monitor", "menubar")
    , m_settings(MenuBarSettings::read(m_parts.defaults))
    , m_boot(m_parts.sampler.bootTime())
    , m_activityRange(menubaractivityrange::read(m_parts.defaults))
    , m_appUse(m_parts.ownPid, kPanelApps)
    , m_menu(std::make_unique<QMenu>())
    , m_tab(menubartab::read(m_parts.defaults))
{
    m_menu->addAction(tr("Open Disk Sorvik"), this, [this] { openLink(DeepLink::overview); });
    m_menu->addAction(tr("Scan"), this, [this] { openLink(DeepLink::scan); });
    m_menu->addSeparator();
    m_menu->addAction(tr("Quit"), this, [this] {
        if (m_parts.quit)
            m_parts.quit();
    });
    m_parts.tray.setContextMenu(m_menu.get());
    m_parts.tray.setOnActivated([this] { togglePanel(); });
    m_filesToken = m_parts.files.subscribe(
        [this](const SharedSnapshot &files, const SharedFilesReader::Files &changed) { filesRead(files, changed); });
}

// Takes back the callbacks that capture this before the members go. Timers and posted answers that
// remain hold a QPointer, which turns null.
MenuBarController::~MenuBarController()
{
    if (m_panel) {
        // Disconnected first, so that closing during deletion cannot call panelHidden on a
        // controller that is being destroyed.
        m_panel->disconnect(this);
        delete m_panel;
    }
    m_parts.files.unsubscribe(m_filesToken);
    m_parts.tray.setOnActivated(nullptr);
    m_parts.tray.setContextMenu(nullptr);
    stopTimer();
    if (m_settingsToken)
        m_parts.center.removeObserver(m_settingsToken);
    if (m_appearanceToken)
        m_parts.center.removeObserver(m_appearanceToken);
}

void MenuBarController::start()
{
    m_settingsToken = SharedSettingsNotices::observeMenuBar(
        m_parts.center, [this](const MenuBarSettings &received) { settingsChanged(received); });
    m_appearanceToken = SharedSettingsNotices::observeAppearance(
        m_parts.center, [this](AppearanceSetting appearance) { applyAppearance(appearance); });
    applyVisibility();
}

// ---- the icon

bool MenuBarController::showsActivity() const
{
    return menubarcontent::showsGraph(m_settings.content);
}

bool MenuBarController::isLow() const
{
    return m_capacity && m_capacity->isLow();
}

// Brings the tray item, the panel and the timer in line with isShown; called at start and after a
// settings change. The item counts as created from the first time it is shown, and drawItem and
// showPanel do nothing before that.
void MenuBarController::applyVisibility()
{
    if (m_settings.isShown) {
        if (!m_itemCreated) {
            m_itemCreated = true;
            if (!m_parts.tray.isAvailable() && !m_warnedNoTray) {
                m_warnedNoTray = true;
                m_log.info("No tray on this desktop: the status icon shows once one starts; sampling goes on");
            }
        }
        // An icon first: a tray item without one is refused.
        drawItem();
        m_parts.tray.setVisible(true);
    } else {
        closePanel();
        // Hidden, not removed: the tray keeps its place for it.
        if (m_itemCreated)
            m_parts.tray.setVisible(false);
    }
    updateTimer();
    drawItem();
}

void MenuBarController::drawItem()
{
    if (!m_settings.isShown || !m_itemCreated)
        return;
    const MenuBarContent content = m_settings.content;
    const bool low = isLow();
    // The title is drawn into the square image, so a new figure is a new image.
    const IconKey key { content, low, MenuBarIcon::title(content, m_capacity), m_trayLook };
    // The graph's rates are not part of the key, so with a graph the icon is drawn on each call;
    // otherwise only when content, low state, title or look differ from the last image.
    if (showsActivity() || m_drawnIcon != key) {
        m_parts.tray.setIcon(MenuBarIcon::icon(content, low, m_rates.rates, key.title, m_trayLook));
        m_drawnIcon = key;
        ++m_iconsDrawn;
    }
    const QString tip = QString::fromStdString(trayToolTip());
    if (m_parts.tray.toolTip() != tip)
        m_parts.tray.setToolTip(tip);
}

std::string MenuBarController::toolTipText(const std::optional<VolumeCapacity> &capacity)
{
    if (!capacity)
        return "Disk Sorvik";
    return "Disk Sorvik: " + WidgetFormat::usedShare(capacity->usedBytes(), capacity->totalBytes) + " used, " +
        WidgetFormat::compactBytes(capacity->freeBytes) + " free of " +
        WidgetFormat::compactBytes(capacity->totalBytes);
}

// Trays have no spoken label of their own: screen readers read the tooltip, so it also carries the
// live rates while the icon shows them.
std::string MenuBarController::trayToolTip() const
{
    std::string text = toolTipText(m_capacity);
    if (const auto rate = m_rates.current(); rate && showsActivity())
        text += "\nReading " + WidgetFormat::rate(rate->read) + ", writing " + WidgetFormat::rate(rate->written);
    return text;
}

void MenuBarController::setTrayLook(std::optional<Look> look)
{
    // The look is part of the icon's key, so a change gives a new image; before the item exists it
    // is only stored.
    m_trayLook = look;
    drawItem();
}

// ---- refreshing

std::chrono::seconds MenuBarController::timerPolicy() const
{
    // The graph moves in the tray even with the panel closed, so it sets the pace before the panel
    // is considered.
    if (showsActivity())
        return 2s;
    if (isPanelVisible())
        return m_tab == MenuBarTab::activity ? 2s : 3s;
    return 10s;
}

void MenuBarController::updateTimer()
{
    const std::chrono::seconds interval = timerPolicy();
    // Sampling needs all three: waking the screens while the session is inactive leaves the timer
    // stopped.
    if (!m_settings.isShown || m_screensAsleep || !m_sessionActive) {
        stopTimer();
        return;
    }
    // The same pace leaves the running timer alone, so repeated calls do not keep pushing the next
    // refresh back. A new pace, such as 10 s to 3 s when the panel opens, refreshes at once and
    // then waits the new interval.
    if (m_timer && m_timerInterval == interval)
        return;
    stopTimer();
    refresh();
    m_timerInterval = interval;
    armTimer();
}

void MenuBarController::armTimer()
{
    QPointer<MenuBarController> self(this);
    // One shot at a time: the id is dropped first because this timer is spent, and the next is
    // armed only after refresh. If refresh led to stopTimer or to a new timer, the check leaves
    // that alone.
    m_timer = m_parts.main.postAfter(*m_timerInterval, [self] {
        if (!self)
            return;
        self->m_timer.reset();
        self->refresh();
        if (self->m_timerInterval && !self->m_timer)
            self->armTimer();
    });
}

void MenuBarController::stopTimer()
{
    if (m_timer)
        m_parts.main.cancel(*m_timer);
    m_timer.reset();
    m_timerInterval.reset();
}

void MenuBarController::refresh()
{
    const SystemTime now = m_parts.clock.now();
    const bool activityTab = isPanelVisible() && m_tab == MenuBarTab::activity;
    // Each reading at most once a second, however often refreshes come.
    if ((showsActivity() || activityTab) && (!m_liveCounters || now - m_liveCounters->date >= 1s)) {
        // A failed read leaves m_liveCounters as it was, so the next refresh tries again.
        if (auto sample = m_parts.sampler.diskCounters(now)) {
            m_rates.record(*sample);
            m_liveCounters = sample;
        }
    }
    // Reading the processes is kept to the time the Activity tab is on screen; no other tab shows
    // them.
    if (activityTab) {
        if (!m_lastAppSample || now - *m_lastAppSample >= 1s) {
            m_appUse.record(m_parts.sampler.processes(), now);
            m_lastAppSample = now;
        }
    }
    // A failed reading keeps the last known capacity, so the icon and panel do not fall back to
    // having none.
    if (auto capacity = m_parts.sampler.startupDisk())
        m_capacity = std::move(capacity);
    if (isPanelVisible()) {
        // The app writes the summary and the history: looked at again while they are on screen.
        m_parts.files.refresh();
        // Checked here as well as in filesRead, so a pending scan also runs out when no file
        // changes.
        clearFinishedScan(now);
    }
    drawItem();
    if (isPanelVisible())
        updatePanel();
}

// ---- the panel

bool MenuBarController::isPanelVisible() const
{
    return m_panelOpen;
}

PanelWindow *MenuBarController::panelWindow() const
{
    return m_panel;
}

void MenuBarController::togglePanel()
{
    if (isPanelVisible())
        closePanel();
    else
        showPanel();
}

void MenuBarController::showPanel()
{
    if (!m_settings.isShown || !m_itemCreated || isPanelVisible())
        return;
    // Tells the next filesRead that it answers an opening. That call clears it even if the panel
    // has closed meanwhile, so no scan is requested for a closed panel.
    m_scanCheckPending = true;
    m_parts.files.refresh();
    if (auto capacity = m_parts.sampler.startupDisk())
        m_capacity = std::move(capacity);
    m_volumes = m_parts.volumes ? m_parts.volumes() : std::vector<MountedVolume> {};
    m_tab = menubartab::read(m_parts.defaults);
    m_activityRange = menubaractivityrange::read(m_parts.defaults);
    m_skipped.clear();
    if (const auto [anchor, screen] = anchorOf(m_parts.tray); screen)
        m_maxHeight = PanelPlacement::maxHeight(screen->availableGeometry());

    m_panel = new PanelWindow;
    m_panel->onShortcut = [this](MenuBarTab tab) {
        selectTab(tab);
    };
    connect(m_panel, &Popover::closed, this, &MenuBarController::panelHidden);
    // Builds the first content through resizePanel, so the window has its content before
    // openPanelWindow places it by its size.
    applyAppearance(m_parts.appearance ? m_parts.appearance() : AppearanceSetting::automatic);
    // Set before the window opens, so a close that arrives while it opens is not ignored by
    // panelHidden.
    m_panelOpen = true;
    openPanelWindow();
    if (m_tab == MenuBarTab::activity)
        startAppSampling();
    else
        updateTimer();
}

void MenuBarController::closePanel()
{
    if (!isPanelVisible())
        return;
    // close() may reach panelHidden through the closed signal. The call below then finds
    // m_panelOpen false and does nothing; it covers a close that sends no signal.
    if (m_panel)
        m_panel->close();
    panelHidden();
}

// Also reached when the window closes itself: a click outside it, Escape, or the monitor losing the keyboard.
void MenuBarController::panelHidden()
{
    if (!m_panelOpen)
        return;
    // The flag falls before the timer is reconsidered, so timerPolicy already sees a closed panel:
    // 10 s again unless the icon shows a graph.
    m_panelOpen = false;
    m_panel = nullptr;
    m_shownState.reset();
    if (m_tab == MenuBarTab::activity)
        stopAppSampling();
    else
        updateTimer();
}

void MenuBarController::openPanelWindow()
{
    // A click on the icon while the panel is open closes it, and is not taken for a click that opens it.
    m_panel->setAnchorArea(m_parts.tray.geometry());
    const auto [anchor, screen] = anchorOf(m_parts.tray);
    if (!screen) {
        m_panel->openAt(m_panel->pos(), false);
        return;
    }
    const QRect whole = screen->geometry();
    m_panel->openAt(PanelPlacement::origin(anchor, whole, screen->availableGeometry(), m_panel->size()),
                    PanelPlacement::opensUpward(anchor, whole));
}

void MenuBarController::applyAppearance(AppearanceSetting appearance)
{
    m_appearance = appearance;
    resizePanel();
}

// Rebuilds the panel without asking whether it would look different, and remembers the state it
// was built from for updatePanel to compare with the next one. The timer's refreshes go through
// updatePanel instead.
void MenuBarController::resizePanel()
{
    // A closed panel is built afresh at its next opening.
    if (!m_panel)
        return;
    MenuBarPanelState state = panelState();
    m_panel->setPanel(new MenuBarPanel(state, actions(), AppLook::fixedBy(m_appearance)));
    m_shownState = std::move(state);
}

// A refresh that changes nothing the panel shows leaves it as it is: rebuilt, it would lose where the
// user scrolled to and which control has the keyboard.
void MenuBarController::updatePanel()
{
    if (m_shownState && m_panel && m_panel->panel() && looksAlike(*m_shownState, panelState()))
        return;
    resizePanel();
}

MenuBarPanelState MenuBarController::panelState() const
{
    MenuBarPanelState state;
    state.now = m_parts.clock.now();
    state.capacity = m_capacity;
    state.summary = m_files.summary;
    state.history = m_files.history;
    state.volumes = m_volumes;
    state.ejecting = m_ejecting;
    state.ejectNotes = m_ejectNotes;
    state.tab = m_tab;
    state.skipped = m_skipped;
    state.maxHeight = m_maxHeight;
    state.rates = m_rates.rates;
    state.activity = m_files.activity;
    if (m_files.daily)
        state.days = m_files.daily->liveDays(m_liveCounters, m_boot, m_parts.calendar);
    state.activityRange = m_activityRange;
    state.apps = m_appUse.rows();
    state.appsMeasuring = m_appUse.isMeasuring();
    state.updating = m_pendingScan.has_value();
    return state;
}

MenuBarActions MenuBarController::actions()
{
    // A panel that outlives the controller does nothing when clicked.
    QPointer<MenuBarController> self(this);
    auto with = [self](auto operation) {
        return [self, operation](auto &&...arguments) {
            if (self)
                operation(*self, std::forward<decltype(arguments)>(arguments)...);
        };
    };
    MenuBarActions actions;
    actions.clean = with([](MenuBarController &c, const std::set<std::string> &skipped) { c.clean(skipped); });
    actions.open = with([](MenuBarController &c) { c.openApp(); });
    actions.settings = with([](MenuBarController &c) { c.openLink(DeepLink::settings); });
    actions.hide = with([](MenuBarController &c) { c.hideFromMenuBar(); });
    actions.trash = with([](MenuBarController &c) { c.openLink(DeepLink::trash); });
    actions.optimize = with([](MenuBarController &c) { c.openLink(DeepLink::optimize); });
    actions.scan = with([](MenuBarController &c) { c.openLink(DeepLink::scan); });
    actions.eject = with([](MenuBarController &c, const MountedVolume &volume) { c.startEject(volume); });
    actions.select = with([](MenuBarController &c, MenuBarTab tab) { c.selectTab(tab); });
    actions.toggle = with([](MenuBarController &c, const std::string &id) { c.toggleCategory(id); });
    actions.activityMonitor = with([](MenuBarController &c) { c.openActivityMonitor(); });
    actions.pickRange = with([](MenuBarController &c, MenuBarActivityRange range) { c.pickRange(range); });
    return actions;
}

void MenuBarController::selectTab(MenuBarTab tab)
{
    if (tab == m_tab)
        return;
    const MenuBarTab old = m_tab;
    // Set before sampling starts or stops, because timerPolicy and refresh read the new tab there.
    // Moving between two tabs other than Activity needs neither, as they share one pace.
    m_tab = tab;
    menubartab::write(tab, m_parts.defaults);
    if (tab == MenuBarTab::activity)
        startAppSampling();
    else if (old == MenuBarTab::activity)
        stopAppSampling();
    resizePanel();
}

// The table of apps starts empty and measures anew each time the Activity tab is entered.
void MenuBarController::startAppSampling()
{
    m_appUse = AppDiskUse(m_parts.ownPid, kPanelApps);
    m_lastAppSample.reset();
    // With a graph in the icon the rates are in use there and continue; otherwise they are left
    // over from an earlier visit and start anew.
    if (!showsActivity())
        m_rates = LiveRates();
    updateTimer();
    // Needed when the pace stays the same: with a graph in the icon it is 2 s already, updateTimer
    // returns early and the first app sample would wait for the timer. If updateTimer did refresh,
    // the one-second limit keeps the processes from being read twice.
    refresh();
}

void MenuBarController::stopAppSampling()
{
    m_appUse = AppDiskUse(m_parts.ownPid, kPanelApps);
    m_lastAppSample.reset();
    updateTimer();
}

// ---- the scan summary and the background scan

void MenuBarController::filesRead(const SharedSnapshot &files, const SharedFilesReader::Files &changed)
{
    m_files = files;
    const bool opening = std::exchange(m_scanCheckPending, false);
    if (!isPanelVisible())
        return;
    const SystemTime now = m_parts.clock.now();
    clearFinishedScan(now);
    // The request comes before the rebuild, so a scan asked for on opening already shows as
    // updating. An opening rebuilds even when no file changed.
    if (opening)
        requestBackgroundScan(now);
    if (opening || !changed.empty())
        resizePanel();
}

void MenuBarController::requestBackgroundScan(SystemTime now)
{
    if (m_files.summary) {
        // The age counts from the later of scan time and file time: scanned at 9:00 and written at
        // 9:20 counts from 9:20. Without a file time, SystemTime::min() leaves the scan time to
        // decide. With no summary at all, freshness does not hold the request back.
        const SystemTime reference =
            std::max(m_files.summaryModifiedAt.value_or(SystemTime::min()), m_files.summary->scannedAt);
        if (now - reference <= kFreshScan)
            return;
    }
    // Spacing counts from the last request, failed or not, since scanRequestFailed leaves
    // m_lastScanRequest alone.
    if (m_lastScanRequest && now - *m_lastScanRequest < kScanRequestSpacing)
        return;
    m_lastScanRequest = now;
    // Remembers the summary's scan time before the request; clearFinishedScan takes any other
    // value as the answer.
    m_pendingScan = PendingScan { now, m_files.summary ? std::optional(m_files.summary->scannedAt) : std::nullopt };

    // An app that is not running is started without a window; it quits once the widget files are written.
    QPointer<MenuBarController> self(this);
    Executor &main = m_parts.main;
    m_parts.links.openInBackground(deeplink::backgroundScanURL(), [self, &main, now](bool delivered) {
        if (delivered)
            return;
        main.post([self, now] {
            // sentAt tells requests apart: a late failure of an earlier one does not end a newer
            // one.
            if (self && self->m_pendingScan && self->m_pendingScan->sentAt == now)
                self->scanRequestFailed();
        });
    });
}

void MenuBarController::scanRequestFailed()
{
    m_pendingScan.reset();
    if (isPanelVisible())
        resizePanel();
}

void MenuBarController::clearFinishedScan(SystemTime now)
{
    if (!m_pendingScan)
        return;
    const auto scannedAt = m_files.summary ? std::optional(m_files.summary->scannedAt) : std::nullopt;
    // Sent while the summary said 9:00, a scan ends when it says anything else, or when
    // kPendingScanLimit has passed. Going from no summary to a first one also counts as a change.
    if (scannedAt != m_pendingScan->scannedAt || now - m_pendingScan->sentAt >= kPendingScanLimit)
        m_pendingScan.reset();
}

// ---- actions

void MenuBarController::clean(const std::set<std::string> &skipped)
{
    // Built before closing, because skipped is a reference that may belong to the panel about to
    // go.
    const std::string link = deeplink::cleanURL(skipped);
    closePanel();
    m_parts.links.open(link);
}

void MenuBarController::openApp()
{
    openLink(m_tab == MenuBarTab::activity ? DeepLink::activity : DeepLink::overview);
}

void MenuBarController::openLink(DeepLink destination)
{
    closePanel();
    m_parts.links.open(deeplink::url(destination));
}

void MenuBarController::openActivityMonitor()
{
    closePanel();
    if (m_parts.openSystemMonitor)
        m_parts.openSystemMonitor();
}

void MenuBarController::hideFromMenuBar()
{
    if (m_settings.isShown) {
        m_settings.isShown = false;
        m_settings.write(m_parts.defaults);
        applyVisibility();
    }
    // Posted even when already hidden, so every program learns it; our own copy changes nothing.
    m_parts.defaults.synchronize();
    m_parts.center.post(MenuBarSettings::changed, MenuBarSettings { false, m_settings.content }.userInfo());
}

void MenuBarController::settingsChanged(const MenuBarSettings &received)
{
    if (received == m_settings)
        return;
    m_settings = received;
    m_settings.write(m_parts.defaults);
    applyVisibility();
}

void MenuBarController::toggleCategory(const std::string &id)
{
    // erase returns how many it removed: 0 means the category was not skipped, so it is added; a
    // second call with the same id takes it out again.
    if (!m_skipped.erase(id))
        m_skipped.insert(id);
    resizePanel();
}

void MenuBarController::pickRange(MenuBarActivityRange range)
{
    if (range == m_activityRange)
        return;
    m_activityRange = range;
    menubaractivityrange::write(range, m_parts.defaults);
    resizePanel();
}

// ---- ejecting

std::optional<std::string> MenuBarController::ejectNote(const platform::EjectResult &result)
{
    switch (result.outcome) {
    case platform::EjectResult::Outcome::ejected:
        return std::nullopt;
    case platform::EjectResult::Outcome::busy:
        return "Couldn't eject. It's in use.";
    case platform::EjectResult::Outcome::failed:
        break;
    }
    return "Couldn't eject.";
}

void MenuBarController::startEject(const MountedVolume &volume)
{
    const std::string id = volume.id;
    if (m_ejecting.contains(id))
        return;
    m_ejecting.insert(id);
    m_ejectNotes.erase(id);
    // Without its serial, the expiry still pending for the old note finds nothing to remove.
    m_noteSerials.erase(id);
    resizePanel();

    // The system may take its time (flushing a slow stick): the answer comes back to the main thread.
    auto work = std::make_shared<EjectWork>();
    QPointer<MenuBarController> self(this);
    Executor &main = m_parts.main;
    platform::VolumeEjector &ejector = m_parts.ejector;
    // The job holds copies and references to the parts and does not touch the controller; self is
    // tested only in the answer on the main executor.
    m_ejections.start(work, [work, self, &main, &ejector, id] {
        const platform::EjectResult result = ejector.eject(id);
        main.post([self, id, result] {
            if (self)
                self->finishEject(id, result);
        });
        // Set last, once the answer is posted: from here the job uses neither the ejector nor the
        // executor.
        work->finished = true;
    });
}

void MenuBarController::finishEject(const std::string &id, const platform::EjectResult &result)
{
    m_ejecting.erase(id);
    const auto note = ejectNote(result);
    if (note) {
        m_log.info("Could not eject " + Log::redact(Private { id }) + ": " + result.detail);
        showNote(id, *note);
    }
    m_volumes = m_parts.volumes ? m_parts.volumes() : std::vector<MountedVolume> {};
    resizePanel();
    // The eject may take long enough for the user to look away: screen readers say why it failed.
    if (note && m_panel)
        m_panel->announce(QString::fromStdString(*note));
}

void MenuBarController::showNote(const std::string &id, const std::string &note)
{
    m_ejectNotes[id] = note;
    const std::uint64_t serial = m_nextNoteSerial++;
    m_noteSerials[id] = serial;
    QPointer<MenuBarController> self(this);
    m_parts.main.postAfter(kNoteLifetime, [self, id, serial] {
        if (self)
            self->expireNote(id, serial);
    });
}

// Removes the note only while it is still the one this expiry was set for: a later failure of the
// same volume keeps its own four seconds, whatever its text.
void MenuBarController::expireNote(const std::string &id, std::uint64_t serial)
{
    const auto it = m_noteSerials.find(id);
    // Say a volume fails at 0 s with serial 4 and at 2 s with serial 5: the expiry at 4 s finds 5
    // and leaves the note, the one at 6 s removes it.
    if (it == m_noteSerials.end() || it->second != serial)
        return;
    m_noteSerials.erase(it);
    m_ejectNotes.erase(id);
    resizePanel();
}

void MenuBarController::volumesChanged()
{
    // A closed panel needs no list, since showPanel reads the volumes anew.
    if (!isPanelVisible())
        return;
    m_volumes = m_parts.volumes ? m_parts.volumes() : std::vector<MountedVolume> {};
    auto listed = [this](const std::string &id) {
        return std::any_of(m_volumes.begin(), m_volumes.end(), [&](const MountedVolume &v) { return v.id == id; });
    };
    // Ids no longer listed are forgotten, so a volume that comes back under the same id starts
    // without an old mark or note. An eject still running may answer later; erasing a missing id
    // in finishEject does nothing.
    std::erase_if(m_ejecting, [&](const std::string &id) { return !listed(id); });
    std::erase_if(m_ejectNotes, [&](const auto &entry) { return !listed(entry.first); });
    std::erase_if(m_noteSerials, [&](const auto &entry) { return !listed(entry.first); });
    resizePanel();
}

// ---- the desktop's state

void MenuBarController::screensDidSleep()
{
    // Set before closing: panelHidden leads to updateTimer, which would otherwise refresh and arm
    // a new timer just before it is stopped. The updateTimer call below covers a panel that was
    // not open.
    m_screensAsleep = true;
    closePanel();
    updateTimer();
}

void MenuBarController::screensDidWake()
{
    m_screensAsleep = false;
    // stopTimer cleared the interval, so this refreshes at once and arms the timer, provided the
    // item is shown and the session active.
    updateTimer();
}

void MenuBarController::sessionDidResignActive()
{
    // The same order as in screensDidSleep. The two flags are separate, so either one alone keeps
    // the timer stopped.
    m_sessionActive = false;
    closePanel();
    updateTimer();
}

void MenuBarController::sessionDidBecomeActive()
{
    m_sessionActive = true;
    updateTimer();
}

} // namespace sorvik

#include "moc_MenuBarController.cpp"
