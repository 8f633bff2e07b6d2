#pragma once
// The app's root object: creates every store and the engine client they share, runs the start-up
// sequence once, decides when a scan starts without the user asking (at launch, and when the app comes
// back to the front after the last scan went stale), and routes the disksorvik: links the app receives.
// Draws nothing and publishes nothing of its own. Main thread only.

#include "Disk_Sorvik/app/AppServices.h"
#include "Disk_Sorvik/app/WidgetSync.h"
#include "SorvikKit/activity/ActivityModel.h"
#include "SorvikKit/apps/AppsStore.h"
#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/cleaning/TrashStore.h"
#include "SorvikKit/devdata/AIAgentsStore.h"
#include "SorvikKit/devdata/DeveloperStore.h"
#include "SorvikKit/devdata/InstallProcess.h"
#include "SorvikKit/files/DuplicatesStore.h"
#include "SorvikKit/files/LargeFilesStore.h"
#include "SorvikKit/files/SearchStore.h"
#include "SorvikKit/maintenance/HelperService.h"
#include "SorvikKit/maintenance/MaintenanceStore.h"
#include "SorvikKit/monitor/MenuBarStore.h"
#include "SorvikKit/monitor/MonitorStore.h"
#include "SorvikKit/overview/CapacityStore.h"
#include "SorvikKit/overview/ChangeStore.h"
#include "SorvikKit/overview/OverviewLayoutStore.h"
#include "SorvikKit/overview/OverviewStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/shell/AccessStore.h"
#include "SorvikKit/shell/FeedbackCenter.h"
#include "SorvikKit/shell/NavigationModel.h"
#include "SorvikKit/updates/UpdateStore.h"
#include "shared/links/DeepLink.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

class FinishNotice;
namespace platform {
class MountWatcher;
}

class AppModel : public QObject
{
    Q_OBJECT
public:
    // Whether a scan starts at launch; its absence means "unless in snapshot mode".
    static constexpr std::string_view kScanOnLaunchKey = "DiskSorvikScanOnLaunch";
    // Any value: snapshot mode (no launch scan by default, no automatic rescans, no startup-disk capacity).
    static constexpr std::string_view kSnapshotKey = "DiskSorvikSnapshot";
    // A scan newer than this is not repeated when the app comes back to the front.
    static constexpr std::chrono::seconds kStaleAfter { 60 };
    // For this long after a link that leads into a task, nothing rescans by itself.
    static constexpr std::chrono::seconds kTaskLinkQuiet { 10 };
    // How often the automatic update check asks whether it is due; the first time this long after start.
    static constexpr std::chrono::hours kUpdateCheckEvery { 1 };

    using Done = std::function<void()>;

    // Creates the stores; starts nothing (no engine, no request).
    explicit AppModel(AppServices services, QObject *parent = nullptr);
    ~AppModel() override;

    // The engine beside this program, checked and run through one descriptor at every start.
    static std::unique_ptr<EngineTransport> makeTransport(const std::string &executable);

    // The start-up sequence, once: observers, engine, then the work (saved scan, access, launch scan).
    // done runs when the sequence has finished (not for a second call, which returns at once).
    void start(Done done = {});
    // The same sequence for a launch without a window (the monitor asked for fresh figures): no launch
    // scan, only the rescan rule the monitor's link applies; automatic rescans follow the same preference.
    void startInBackground(Done done = {});
    bool isStarted() const { return m_started; }
    bool isWorkStarted() const { return m_workStarted; }
    // Set once by the launch scan's decision; automatic rescans run only then.
    bool rescansWhenForward() const { return m_rescansWhenForward; }

    // A disksorvik: link, received at launch or while running.
    void open(const std::string &url);
    // Scans the current scope when the last scan is stale and nothing else is going on.
    void rescanIfStale(bool afterSheet);

    // The observers' handlers (the app came to the front; a launch asked for the window again; a long
    // job ended).
    void appDidBecomeActive();
    void appReopened();
    void jobFinished();
    // A deletion the app took part in outside its own stores (one approved in the panel) ended: the scope
    // shown is scanned again, once the running job ends.
    void refreshAfterDeletion();

    const AppServices &services() const { return m_services; }
    EngineClient &client() { return *m_client; }

    // The stores, in creation order.
    JobCenter &jobs() { return m_jobs; }
    SharedFilesReader &files() { return m_files; }
    ActivityModel &activity() { return m_activity; }
    OverviewLayoutStore &overviewLayout() { return m_overviewLayout; }
    MonitorStore &monitor() { return m_monitor; }
    MenuBarStore &menuBar() { return m_menuBar; }
    NavigationModel &navigation() { return m_navigation; }
    FeedbackCenter &feedback() { return m_feedback; }
    EngineStore &engine() { return m_engine; }
    ScanStore &scan() { return m_scan; }
    AccessStore &access() { return m_access; }
    OverviewStore &overview() { return m_overview; }
    CleanupStore &cleanup() { return m_cleanup; }
    AppsStore &apps() { return m_apps; }
    TrashStore &trash() { return m_trash; }
    DuplicatesStore &duplicates() { return m_duplicates; }
    DeveloperStore &developer() { return m_developer; }
    AIAgentsStore &aiAgents() { return m_aiAgents; }
    MaintenanceStore &maintenance() { return m_maintenance; }
    LargeFilesStore &largeFiles() { return m_largeFiles; }
    SearchStore &search() { return m_search; }
    UpdateStore &updates() { return m_updates; }
    // The app's one queue of the engine's install runs (the command-line link, the agents' skills).
    InstallProcess &installs() { return m_installs ? *m_installs : *m_services.installs; }
    ChangeStore &change() { return m_change; }
    CapacityStore &capacity() { return m_capacity; }
    WidgetSync &widgetSync() { return m_widgetSync; }

private:
    // A started piece of work others may wait for (the activation task).
    struct Task;

    static std::unique_ptr<EngineClient> makeClient(const AppServices &services);
    static CapacityStore::Reader capacitySource(const AppServices &services);
    static Executor &activityWorker(AppServices &services);
    static ActivityModel::Parts activityParts(AppServices &services, SharedFilesReader &files);
    static std::unique_ptr<HelperService> makeHelper(const AppServices &services);
    static MonitorService &loginItemOf(const AppServices &services);
    static std::unique_ptr<InstallProcess> makeInstalls(const AppServices &services);
    NotificationCenter &noticesOf(const AppServices &services);
    void scheduleUpdateCheck();

    bool snapshotMode() const;
    bool launchScanWanted() const;
    void startWork(Done done);
    void workLoaded(Done done);
    void observe();
    void watchTrash();
    void scanOnLaunch();
    void onceSheetCloses(QMetaObject::Connection &slot, std::function<void()> action);
    bool isBusy() const;
    bool taskLinkIsRecent() const;
    void afterActivation(std::function<void()> action);
    void stampTaskLink();
    void select(SidebarItem page);
    void route(DeepLink destination, const deeplink::Request &request);
    void routeScan(const deeplink::Request &request);

    AppServices m_services;
    // Announces settings changes within the app when the program gives no centre of its own.
    std::unique_ptr<NotificationCenter> m_ownNotices;

    // The stores are declared, and so created, in this order: later ones are built from earlier ones,
    // and they are destroyed in reverse. A store that joins the app takes its place in this list; the
    // commented lines name the stores still to come, each where it belongs.
    JobCenter m_jobs;

    // The app's one reader of the shared container, on the activity page's worker.
    SharedFilesReader m_files;
    SharedFilesReader::Token m_filesToken = 0;
    ActivityModel m_activity;

    OverviewLayoutStore m_overviewLayout;

    MonitorStore m_monitor;
    MenuBarStore m_menuBar;
    NavigationModel m_navigation;
    // The one switch of the feedback sheet, shared by the Help menu and the settings page.
    FeedbackCenter m_feedback;
    std::unique_ptr<EngineClient> m_client;
    EngineStore m_engine;
    ScanStore m_scan;
    AccessStore m_access;
    OverviewStore m_overview;

    CleanupStore m_cleanup;

    TrashStore m_trash;
    // Mounts and unmounts change the Trash folders to watch.
    std::unique_ptr<platform::MountWatcher> m_mounts;

    DuplicatesStore m_duplicates;

    DeveloperStore m_developer;

    AIAgentsStore m_aiAgents;

    AppsStore m_apps;

    // The helper client the model makes when the services bring none.
    std::unique_ptr<HelperService> m_ownHelper;
    MaintenanceStore m_maintenance;

    LargeFilesStore m_largeFiles;

    SearchStore m_search;

    UpdateStore m_updates;

    // The install queue the model makes when the services bring none.
    std::unique_ptr<InstallProcess> m_installs;

    ChangeStore m_change;
    CapacityStore m_capacity;

    WidgetSync m_widgetSync;

    bool m_started = false;
    bool m_workStarted = false;
    bool m_rescansWhenForward = false;
    bool m_inBackground = false;
    std::optional<SystemTime> m_taskLinkAt;
    std::shared_ptr<Task> m_activation;
    std::optional<JobCenter::Job> m_lastJob;
    QMetaObject::Connection m_launchScan;
    QMetaObject::Connection m_sheetRescan;
    bool m_rescanAfterJob = false;
    std::unique_ptr<FinishNotice> m_finishNotice;
    Executor::TimerId m_updateTimer = 0;
};

} // namespace sorvik
