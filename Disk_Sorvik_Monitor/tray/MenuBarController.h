#pragma once
// Everything the user sees of the monitor: its tray icon with the used share, the free space or the
// live disk graph, the refresh timer behind it, the drop-down panel and what the panel's buttons do.
// It shows what the monitor's one reader of the shared container publishes (the records the monitor
// writes reach it without being read back) and samples the disk through the monitor's sampler while
// a graph or the panel's Activity tab is on screen. Lives on the main thread.

#include "Disk_Sorvik_Monitor/MonitorSampler.h"
#include "SorvikUI/theme/Look.h"
#include "SorvikWidgetViews/panel/MenuBarActions.h"
#include "SorvikWidgetViews/panel/MenuBarPanelState.h"
#include "platform/volumes/VolumeEjector.h"
#include "shared/activity/ActivityCalendar.h"
#include "shared/activity/AppDiskUse.h"
#include "shared/activity/LiveRates.h"
#include "shared/core/Clock.h"
#include "shared/core/Executor.h"
#include "shared/core/Log.h"
#include "shared/core/WorkerThreads.h"
#include "shared/files/SharedFilesReader.h"
#include "shared/links/DeepLink.h"
#include "shared/settings/AppearanceSetting.h"
#include "shared/settings/MenuBarSettings.h"
#include "shared/settings/NotificationCenter.h"
#include "shared/settings/SettingsStore.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QMenu;

namespace sorvik {

namespace platform {
class LinkOpener;
} // namespace platform

class PanelWindow;
class TrayIcon;

class MenuBarController : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kFreshScan { 60 };
    static constexpr std::chrono::seconds kScanRequestSpacing { 60 };
    static constexpr std::chrono::seconds kPendingScanLimit { 180 };
    static constexpr std::chrono::seconds kNoteLifetime { 4 };
    static constexpr int kPanelApps = 5;

    struct Parts
    {
        Clock &clock;
        // Timers, and the answers of work done on other threads.
        Executor &main;
        // The monitor's: the per-process rows carry running totals, each caller keeps its own differences.
        MonitorSampler &sampler;
        // The monitor's settings domain, shared with the app.
        SettingsStore &defaults;
        NotificationCenter &center;
        TrayIcon &tray;
        platform::LinkOpener &links;
        platform::VolumeEjector &ejector;
        std::function<std::vector<MountedVolume>()> volumes;
        // The appearance the app last stored, read afresh at every opening.
        std::function<AppearanceSetting()> appearance;
        std::function<void()> openSystemMonitor;
        std::function<void()> quit;
        // The container as the monitor reads it; without one the panel shows its empty states.
        SharedFilesReader &files;
        ActivityCalendar calendar;
        // Left out of the panel's table of apps.
        std::int32_t ownPid = 0;
    };

    // Everything that decides the tray's image; a new image is drawn only when it changes (or on
    // every refresh while the image is a live graph).
    struct IconKey
    {
        MenuBarContent content = MenuBarContent::percent;
        bool isLow = false;
        std::string title;
        std::optional<Look> trayLook;
        bool operator==(const IconKey &) const = default;
    };

    explicit MenuBarController(Parts parts, QObject *parent = nullptr);
    ~MenuBarController() override;
    MenuBarController(const MenuBarController &) = delete;
    MenuBarController &operator=(const MenuBarController &) = delete;

    // Follows the settings and appearance notices and shows the icon when the settings say so.
    void start();

    void applyVisibility();
    void refresh();
    // Seconds between refreshes for the current state.
    std::chrono::seconds timerPolicy() const;
    std::optional<std::chrono::seconds> timerInterval() const { return m_timerInterval; }

    void togglePanel();
    void showPanel();
    void closePanel();
    bool isPanelVisible() const;
    void selectTab(MenuBarTab tab);
    MenuBarPanelState panelState() const;
    MenuBarActions actions();

    // The panel's actions.
    void clean(const std::set<std::string> &skipped);
    void openApp();
    void openLink(DeepLink destination);
    void hideFromMenuBar();
    void startEject(const MountedVolume &volume);
    void toggleCategory(const std::string &id);
    void pickRange(MenuBarActivityRange range);
    void openActivityMonitor();

    // What the desktop reports.
    void volumesChanged();
    void screensDidSleep();
    void screensDidWake();
    void sessionDidResignActive();
    void sessionDidBecomeActive();
    void applyAppearance(AppearanceSetting appearance);
    // The tray's own look: dark ink is drawn on a light tray. None when the desktop does not say: the
    // icon then reads on either.
    void setTrayLook(std::optional<Look> look);

    static std::string toolTipText(const std::optional<VolumeCapacity> &capacity);
    // The note shown under a volume whose eject failed; none when it was ejected.
    static std::optional<std::string> ejectNote(const platform::EjectResult &result);

    const MenuBarSettings &settings() const { return m_settings; }
    bool showsActivity() const;
    bool isLow() const;
    // The open panel's window; none while the panel is closed.
    PanelWindow *panelWindow() const;
    QMenu &contextMenu() { return *m_menu; }
    const LiveRates &rates() const { return m_rates; }
    int iconsDrawn() const { return m_iconsDrawn; }

private:
    struct PendingScan
    {
        SystemTime sentAt;
        std::optional<SystemTime> scannedAt;
    };
    struct EjectWork
    {
        std::atomic<bool> finished { false };
    };

    void updateTimer();
    void stopTimer();
    void armTimer();
    void drawItem();
    std::string trayToolTip() const;

    void filesRead(const SharedSnapshot &files, const SharedFilesReader::Files &changed);
    void requestBackgroundScan(SystemTime now);
    void clearFinishedScan(SystemTime now);
    void scanRequestFailed();
    void startAppSampling();
    void stopAppSampling();
    void resizePanel();
    void updatePanel();
    void openPanelWindow();
    void panelHidden();
    void settingsChanged(const MenuBarSettings &received);
    void finishEject(const std::string &id, const platform::EjectResult &result);
    void showNote(const std::string &id, const std::string &note);
    void expireNote(const std::string &id, std::uint64_t serial);

    Parts m_parts;
    Log m_log;
    MenuBarSettings m_settings;
    bool m_itemCreated = false;
    bool m_warnedNoTray = false;
    std::optional<Executor::TimerId> m_timer;
    std::optional<std::chrono::seconds> m_timerInterval;
    LiveRates m_rates;
    std::optional<CounterSample> m_liveCounters;
    std::optional<SystemTime> m_boot;
    MenuBarActivityRange m_activityRange;
    AppDiskUse m_appUse;
    std::optional<SystemTime> m_lastAppSample;
    std::optional<IconKey> m_drawnIcon;
    int m_iconsDrawn = 0;
    std::optional<VolumeCapacity> m_capacity;
    std::optional<SystemTime> m_lastScanRequest;
    std::optional<PendingScan> m_pendingScan;
    // The container as the reader last published it.
    SharedSnapshot m_files;
    // The panel opened: whether to ask for a scan is decided on the files read for that opening.
    bool m_scanCheckPending = false;
    SharedFilesReader::Token m_filesToken = 0;
    bool m_screensAsleep = false;
    bool m_sessionActive = true;
    // A new window at each opening: a closed one deletes itself, leaving nothing for screen readers.
    QPointer<PanelWindow> m_panel;
    // What the shown panel was built from.
    std::optional<MenuBarPanelState> m_shownState;
    std::unique_ptr<QMenu> m_menu;
    bool m_panelOpen = false;
    AppearanceSetting m_appearance = AppearanceSetting::automatic;
    std::optional<Look> m_trayLook;
    MenuBarTab m_tab;
    std::vector<MountedVolume> m_volumes;
    std::set<std::string> m_ejecting;
    std::map<std::string, std::string> m_ejectNotes;
    // Which showing of a note an expiry belongs to: a later note of the same volume outlives it.
    std::map<std::string, std::uint64_t> m_noteSerials;
    std::uint64_t m_nextNoteSerial = 1;
    std::set<std::string> m_skipped;
    double m_maxHeight = 640;
    NotificationCenter::Token m_settingsToken = 0;
    NotificationCenter::Token m_appearanceToken = 0;
    // Declared last: joined first, before anything the ejections report to goes away.
    WorkerThreads<EjectWork> m_ejections;
};

} // namespace sorvik
