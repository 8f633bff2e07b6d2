/*
 * Builds the app's stores around one engine client and decides what runs when. start() chains the
 * engine's start, the loading of the updates store and startWork(), whose loads meet in a Join
 * before workLoaded() begins watching the trash and perhaps scans. After that, activations,
 * reopenings and links lead to rescanIfStale(), which holds the conditions for an automatic scan.
 * The callbacks of these asynchronous steps hold a QPointer to the model and test it before use.
 * The flags and tasks have no lock, so the calls must stay on one thread.
 */
#include "Disk_Sorvik/app/AppModel.h"

#include "Disk_Sorvik/app/AppActivation.h"
#include "Disk_Sorvik/app/FinishNotice.h"
#include "SorvikKit/devdata/CLIAndAgentsModel.h"
#include "SorvikKit/maintenance/HelperClient.h"
#include "SorvikKit/shell/VerifiedTransport.h"
#include "platform/volumes/MountWatcher.h"
#include "shared/core/Log.h"
#include "shared/core/Trace.h"
#include "shared/links/DeepLink.h"
#include "shared/process/BuiltEngine.h"
#include "shared/process/EngineLocation.h"
#include "shared/settings/LocalNotificationCenter.h"

#include <QPointer>

#include <vector>

namespace sorvik {
namespace {

const Log &log()
{
    static const Log instance("com.qetra.DiskSorvik", "app");
    return instance;
}

// Runs `then` once every part handed out has run and no more parts will be handed out. A part counts
// once, however often it is called.
class Join
{
public:
    explicit Join(std::function<void()> then)
        : m_then(std::move(then))
    { }

    // Handing out a part raises the count at once, before the work behind it starts. The returned
    // function keeps the Join alive, and copies of it share `ran`, so two owners of one part still
    // count it once.
    static std::function<void()> part(const std::shared_ptr<Join> &join)
    {
        ++join->m_open;
        auto ran = std::make_shared<bool>(false);
        return [join, ran] {
            if (std::exchange(*ran, true))
                return;
            --join->m_open;
            join->fireWhenDone();
        };
    }

    // Until this is called nothing fires: a first part that finishes before the second is handed
    // out brings m_open from 1 back to 0, which is not yet the end. Call it after the last part().
    void seal()
    {
        m_sealed = true;
        fireWhenDone();
    }

private:
    void fireWhenDone()
    {
        if (m_sealed && m_open == 0 && m_then)
            std::exchange(m_then, nullptr)();
    }

    std::function<void()> m_then;
    int m_open = 0;
    bool m_sealed = false;
};

// For a model built without measurements: every reading is absent.
struct NoActivity final : ActivitySampler
{
    std::optional<CounterSample> diskCounters(SystemTime) override { return std::nullopt; }
    std::vector<ProcessSample> processes() override { return {}; }
    std::optional<SystemTime> bootTime() override { return std::nullopt; }
    std::optional<DriveHealth> driveHealth() override { return std::nullopt; }
};

// A session without login items: the monitor stays off and cannot be switched on.
class NoLoginItems final : public MonitorService
{
public:
    bool isSupported() const override { return false; }
    MonitorStatus status() const override { return MonitorStatus::unsupported; }
    std::optional<std::string> registerItem() override { return std::nullopt; }
    std::optional<std::string> unregisterItem() override { return std::nullopt; }
};

} // namespace

struct AppModel::Task
{
    bool finished = false;
    std::vector<std::function<void()>> waiting;

    void finish()
    {
        // Set before the loop so that an action which calls afterActivation() again is posted
        // rather than added to a list nobody runs any more.
        finished = true;
        for (auto &action : std::exchange(waiting, {}))
            action();
    }
};

// Members are initialised in the order of their declarations, and later ones take earlier ones:
// m_services comes first, m_client before the stores that dereference it, and m_ownHelper before
// m_maintenance, which dereferences it when the services bring no helper. Keep that order when
// adding a store.
AppModel::AppModel(AppServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_files(m_services.container,
              { SharedFilesReader::File::activity, SharedFilesReader::File::daily, SharedFilesReader::File::hourly,
                SharedFilesReader::File::apps },
              m_services.main, activityWorker(m_services))
    , m_activity(activityParts(m_services, m_files))
    , m_overviewLayout(m_services.defaults)
    , m_monitor(loginItemOf(m_services), m_services.defaults, m_services.main,
                m_services.loginItemThread ? *m_services.loginItemThread : m_services.background)
    , m_menuBar(m_services.monitorDefaults, noticesOf(m_services))
    , m_client(makeClient(m_services))
    , m_engine(*m_client, m_services.main, m_services.clock, &m_jobs)
    , m_scan(*m_client, m_services.defaults, m_services.main, m_services.clock, &m_jobs)
    , m_access(*m_client, m_services.defaults, m_services.main)
    , m_overview(*m_client, m_services.main)
    , m_cleanup(*m_client, m_scan, m_services.main)
    , m_trash(*m_client, m_services.main)
    , m_duplicates(*m_client, m_scan, m_cleanup, m_services.defaults, m_services.main)
    , m_developer(*m_client, m_scan, m_cleanup, m_services.main)
    , m_aiAgents(*m_client, m_scan, m_cleanup, m_services.main)
    , m_apps(*m_client, m_cleanup, m_services.main)
    , m_ownHelper(m_services.helper ? nullptr : makeHelper(m_services))
    , m_maintenance(*m_client, m_scan, m_services.helper ? *m_services.helper : *m_ownHelper, m_services.main,
                    m_services.clock, engineExecutableURL())
    , m_largeFiles(*m_client, m_services.defaults, m_services.main, m_services.clock, &m_cleanup)
    , m_search(*m_client, m_cleanup, m_services.defaults, m_services.main, ScanScope::homeDirectory())
    , m_updates(*m_client, m_jobs, m_services.defaults, m_services.processId, m_services.terminate, m_services.clock,
                m_services.main)
    , m_installs(m_services.installs ? nullptr : makeInstalls(m_services))
    // The minute file as last read; asking for it asks the reader to look again, and what it finds
    // changed reaches the store below.
    , m_change(
          *m_client,
          [this] {
              m_files.refresh();
              return m_files.snapshot().activity;
          },
          m_services.main, m_services.clock)
    , m_capacity(capacitySource(m_services), m_services.main, m_services.background)
    , m_widgetSync(m_scan, m_overview, m_monitor, *m_client, m_services.sharedFiles, m_services.clock, m_services.main)
{
    // The notice of a fix run that ended while nobody looked at the app.
    if (m_services.notifier) {
        AppActivation &activation = m_services.activation;
        m_finishNotice = std::make_unique<FinishNotice>(
            *m_services.notifier, [&activation] { return activation.isActive() && activation.hasKeyWindow(); });
    }
    connect(&m_trash, &TrashStore::listingChanged, this, [this] { m_widgetSync.trashChanged(m_trash.listing()); });
    m_filesToken = m_files.subscribe([this](const SharedSnapshot &, const SharedFilesReader::Files &changed) {
        if (changed.contains(SharedFilesReader::File::activity))
            m_change.refreshMinutes(m_services.clock.now());
    });
    connect(&m_maintenance, &MaintenanceStore::receiptChanged, this, [this] {
        if (m_finishNotice && m_maintenance.receipt())
            m_finishNotice->notifyFixesFinished(*m_maintenance.receipt());
    });
    connect(&m_engine, &EngineStore::stateChanged, this, [this] {
        const auto &state = m_engine.state();
        if (state.kind == EngineStore::State::Kind::Ready)
            log().info("The engine is ready.");
        else if (state.kind == EngineStore::State::Kind::Stopped)
            log().error("The engine stopped: " + state.message);
    });
}

// The file subscription and the two sheet connections capture a bare `this`, so they are cut while
// the members still exist; QObject's destructor would drop the connections only after the members
// are gone.
AppModel::~AppModel()
{
    m_files.unsubscribe(m_filesToken);
    disconnect(m_launchScan);
    disconnect(m_sheetRescan);
    if (m_updateTimer)
        m_services.main.cancel(m_updateTimer);
}

std::unique_ptr<EngineTransport> AppModel::makeTransport(const std::string &executable)
{
    return std::make_unique<VerifiedTransport>(executable, BuiltEngine::rulesFor(executable));
}

std::unique_ptr<EngineClient> AppModel::makeClient(const AppServices &services)
{
    if (services.engineThread)
        return std::make_unique<EngineClient>(services.engineTransport, *services.engineThread);
    return std::make_unique<EngineClient>(services.engineTransport);
}

std::unique_ptr<HelperService> AppModel::makeHelper(const AppServices &services)
{
    HelperClient::Setup setup;
    // An app run from its build tree is never the installed one the helper serves.
    setup.buildTree = std::string(BuiltEngine::buildTree());
    return std::make_unique<HelperClient>(std::move(setup), services.main);
}

std::unique_ptr<InstallProcess> AppModel::makeInstalls(const AppServices &services)
{
    const std::string engine = engineExecutableURL();
    return std::make_unique<InstallProcess>(engine, BuiltEngine::rulesFor(engine), services.main);
}

CapacityStore::Reader AppModel::capacitySource(const AppServices &services)
{
    // Decided once, at creation: snapshot mode never shows a startup-disk capacity.
    if (services.defaults.value(kSnapshotKey))
        return [] {
            return std::optional<VolumeCapacity>();
        };
    return services.startupDisk;
}

Executor &AppModel::activityWorker(AppServices &services)
{
    return services.activityThread ? *services.activityThread : services.background;
}

ActivityModel::Parts AppModel::activityParts(AppServices &services, SharedFilesReader &files)
{
    auto sampler = services.activitySampler ? services.activitySampler : std::make_shared<NoActivity>();
    return ActivityModel::Parts {
        .main = services.main,
        .worker = activityWorker(services),
        .clock = services.clock,
        .sampler = std::move(sampler),
        .files = &files,
        .defaults = services.defaults,
    };
}

MonitorService &AppModel::loginItemOf(const AppServices &services)
{
    static NoLoginItems none;
    return services.loginItem ? *services.loginItem : none;
}

// Runs while the constructor initialises m_menuBar, so m_ownNotices has to be declared before
// m_menuBar: a later one would not exist yet when it is assigned here.
NotificationCenter &AppModel::noticesOf(const AppServices &services)
{
    if (services.notices)
        return *services.notices;
    m_ownNotices = std::make_unique<LocalNotificationCenter>();
    return *m_ownNotices;
}

bool AppModel::snapshotMode() const
{
    // The presence of the key decides; its value is not looked at, so a stored false turns the
    // mode on as well.
    return m_services.defaults.value(kSnapshotKey).has_value();
}

// ---- start-up ----------------------------------------------------------------------------------

void AppModel::start(Done done)
{
    // A second call is dropped, and its `done` is not called.
    if (m_started)
        return;
    m_started = true;
    // Connected before the engine starts, so an activation or a job during start-up is not missed.
    observe();
    QPointer<AppModel> self(this);
    // `done` is moved from step to step, so it has one owner and runs at most once; if the model
    // is gone at a step, it is dropped with the lambda.
    m_engine.start([self, done = std::move(done)]() mutable {
        if (!self)
            return;
        self->m_updates.load([self, done = std::move(done)]() mutable {
            if (!self)
                return;
            self->scheduleUpdateCheck();
            self->startWork(std::move(done));
        });
    });
}

void AppModel::startInBackground(Done done)
{
    if (m_started)
        return;
    // Has to be set before start(): workLoaded() reads it at the end of that chain to choose
    // between scanning now and scanning once the app comes forward.
    m_inBackground = true;
    start(std::move(done));
}

void AppModel::scheduleUpdateCheck()
{
    QPointer<AppModel> self(this);
    // One timer per round: the callback arms the next one, so the first timed check comes a full
    // kUpdateCheckEvery after start-up and m_updateTimer names the timer still pending.
    m_updateTimer = m_services.main.postAfter(kUpdateCheckEvery, [self] {
        if (!self)
            return;
        self->m_updates.checkIfDue(self->m_services.clock.now());
        self->scheduleUpdateCheck();
    });
}

void AppModel::startWork(Done done)
{
    if (m_workStarted)
        return;
    m_workStarted = true;
    // Snapshot mode leaves the monitor's registration as it is. Without a stamp function the
    // monitor is told there is no stamp.
    if (!snapshotMode())
        m_monitor.syncRegistration(m_services.monitorStamp ? m_services.monitorStamp() : std::nullopt);
    QPointer<AppModel> self(this);
    auto join = std::make_shared<Join>([self, done = std::move(done)]() mutable {
        if (self)
            self->workLoaded(std::move(done));
    });
    // Only a link the user asked for is refreshed; the queue keeps it from racing the page's own runs.
    CLIAndAgentsModel::relinkIfWanted(ownProgramPath(), m_services.defaults, installs().runner(), Join::part(join));
    // The same part goes to loadSaved() and to the watcher below, and whichever calls first
    // counts. So a load that is dropped without its callback does not leave the join open for
    // good.
    auto loaded = Join::part(join);
    m_scan.loadSaved(loaded);
    // A load dropped for a newer one (a scope picked meanwhile) counts once the newer one has loaded.
    auto watch = std::make_shared<QMetaObject::Connection>();
    *watch = connect(&m_scan, &ScanStore::statusChanged, this, [this, loaded, watch] {
        if (!m_scan.hasLoaded())
            return;
        disconnect(*watch);
        loaded();
    });
    m_access.refresh(Join::part(join));
    join->seal();
}

void AppModel::workLoaded(Done done)
{
    // The checkup is not waited for.
    watchTrash();
    m_maintenance.check();
    // In the background no scan starts now; the flag lets a later activation do it through
    // rescanIfStale(), if the last scan is old enough by then.
    if (m_inBackground)
        m_rescansWhenForward = launchScanWanted() && !snapshotMode();
    else
        scanOnLaunch();
    if (done)
        done();
}

void AppModel::watchTrash()
{
    m_trash.follow(m_cleanup);
    m_trash.watchTrashes();
    m_mounts = std::make_unique<platform::MountWatcher>();
    connect(m_mounts.get(), &platform::MountWatcher::changed, this, [this] {
        // A mounted volume can bring a trash of its own, so the watched set is renewed before the
        // listing is read again; the other order could miss a change made in between.
        m_trash.watchTrashes();
        m_trash.reload();
    });
}

void AppModel::observe()
{
    connect(&m_services.activation, &AppActivation::becameActive, this, &AppModel::appDidBecomeActive);
    connect(&m_services.activation, &AppActivation::reopened, this, &AppModel::appReopened);
    m_lastJob = m_jobs.running();
    connect(&m_jobs, &JobCenter::runningChanged, this, [this] {
        const auto before = std::exchange(m_lastJob, m_jobs.running());
        if (before && !m_lastJob)
            jobFinished();
    });
}

bool AppModel::launchScanWanted() const
{
    // A stored choice wins even in snapshot mode. With none stored, a normal start scans and a
    // snapshot start does not.
    return m_services.defaults.value(kScanOnLaunchKey) ? m_services.defaults.boolean(kScanOnLaunchKey)
                                                       : !snapshotMode();
}

void AppModel::scanOnLaunch()
{
    if (!launchScanWanted())
        return;
    // Not reached when launch scans are switched off, so automatic rescans stay off with them. In
    // snapshot mode a launch scan can be asked for, but later activations do not repeat it.
    m_rescansWhenForward = !snapshotMode();
    if (m_access.isSheetPresented()) {
        onceSheetCloses(m_launchScan, [this] { m_scan.scan(); });
        return;
    }
    m_scan.scan();
}

void AppModel::onceSheetCloses(QMetaObject::Connection &slot, std::function<void()> action)
{
    // `slot` is captured by reference, so it must be a member that lives as long as the model, as
    // m_launchScan and m_sheetRescan do.
    slot = connect(&m_access, &AccessStore::sheetPresentedChanged, this, [this, &slot, action = std::move(action)] {
        if (m_access.isSheetPresented())
            return;
        // Disconnected and cleared before the action runs: rescanIfStale() takes a set
        // m_sheetRescan to mean that a rescan is already waiting.
        disconnect(slot);
        slot = {};
        action();
    });
}

// ---- observers ---------------------------------------------------------------------------------

void AppModel::appDidBecomeActive()
{
    m_capacity.refresh();
    auto task = std::make_shared<Task>();
    m_activation = task;
    QPointer<AppModel> self(this);
    auto onGrant = [self](AccessStore::Done finished) {
        // A fresh engine process may see a grant the old one could not; a running scan is not cut off.
        if (!self || self->m_scan.job().is(ScanJob::Kind::scanning))
            return finished();
        self->m_engine.restart(std::move(finished));
    };
    m_access.recheckWhenActive(std::move(onGrant), [self, task] {
        if (self)
            self->rescanIfStale(false);
        // After the rescan, so the waiting actions find a scan already under way, and outside the
        // test so they run even without the model; they check their own pointers.
        task->finish();
    });
}

void AppModel::appReopened()
{
    QPointer<AppModel> self(this);
    afterActivation([self] {
        if (self)
            self->rescanIfStale(false);
    });
}

void AppModel::jobFinished()
{
    m_capacity.refresh();
}

// The action runs later in both cases, not inside this call: when the pending recheck ends, or in
// a later turn of the main executor.
void AppModel::afterActivation(std::function<void()> action)
{
    if (m_activation && !m_activation->finished) {
        m_activation->waiting.push_back(std::move(action));
        return;
    }
    m_services.main.post(std::move(action));
}

// ---- automatic rescans -------------------------------------------------------------------------

bool AppModel::taskLinkIsRecent() const
{
    // A stamp in the future (the clock went back) counts as recent too.
    return m_taskLinkAt && m_services.clock.now() - *m_taskLinkAt < kTaskLinkQuiet;
}

bool AppModel::isBusy() const
{
    return m_trash.isReviewing() || m_trash.isChoosing() || !m_jobs.isIdle() ||
        m_scan.job().is(ScanJob::Kind::scanning) || m_engine.state().kind != EngineStore::State::Kind::Ready ||
        taskLinkIsRecent() || m_navigation.pendingClean();
}

void AppModel::rescanIfStale(bool afterSheet)
{
    if (!m_rescansWhenForward)
        return;
    // A scan the user stopped is not resumed behind their back.
    if (!m_scan.hasLoaded() || isBusy() || m_scan.job().is(ScanJob::Kind::stopped))
        return;
    // An age of exactly kStaleAfter is still fresh. With no earlier scan there is no age and the
    // scan goes ahead.
    if (const auto last = m_scan.lastScanAt(); last && m_services.clock.now() - *last <= kStaleAfter)
        return;
    if (!afterSheet && m_access.isSheetPresented()) {
        // Several calls while the sheet is open leave one waiter. When it fires, the whole list of
        // conditions is gone through again with afterSheet true, which skips just the sheet test.
        if (!m_sheetRescan)
            onceSheetCloses(m_sheetRescan, [this] { rescanIfStale(true); });
        return;
    }
    m_scan.scan();
}

// ---- links -------------------------------------------------------------------------------------

void AppModel::open(const std::string &url)
{
    // Only the monitor's own refresh request stays in the background, and a scan path must name an
    // existing folder; any other link is handled as one without a destination.
    Trace::mark("app link");
    const deeplink::Request request = deeplink::route(url);
    // Read before activate() below can change it.
    const bool wasActive = m_services.activation.isActive();
    // The work first, then the window: a scan is under way while the desktop brings the window forward.
    if (request.destination == DeepLink::scan)
        routeScan(request);
    else if (request.destination)
        route(*request.destination, request);
    if (!request.staysInBackground)
        m_services.activation.activate();
    // A scan link has dealt with scanning itself. When the app was not in front, coming forward
    // leads to appDidBecomeActive(), which rescans if needed.
    if (request.destination == DeepLink::scan || !wasActive)
        return;
    QPointer<AppModel> self(this);
    m_services.main.post([self] {
        if (self)
            self->afterActivation([self] {
                if (self)
                    self->rescanIfStale(false);
            });
    });
}

void AppModel::route(DeepLink destination, const deeplink::Request &request)
{
    switch (destination) {
    case DeepLink::overview:
        return select(SidebarItem::overview);
    case DeepLink::clean:
        // The page first: the selection rule would drop a request raised before it.
        select(SidebarItem::overview);
        // The categories to skip go in before the request, so whatever reacts to the request finds
        // them set.
        m_navigation.setPendingCleanSkip(request.skippedCategories);
        m_navigation.setPendingClean(true);
        // The stamp makes isBusy() true for kTaskLinkQuiet, so the rescan that open() posts for
        // this same link finds the app busy and gives up.
        return stampTaskLink();
    case DeepLink::settings:
        return select(SidebarItem::settings);
    case DeepLink::trash:
        select(SidebarItem::overview);
        // With a job running or no report yet the page is still shown, just without the review.
        if (m_jobs.isIdle() && m_scan.report())
            m_trash.setReviewing(true);
        return stampTaskLink();
    case DeepLink::optimize:
        return select(SidebarItem::optimize);
    case DeepLink::search:
        select(SidebarItem::search);
        if (request.searchText)
            m_search.setQuery(SearchQuery::withText(*request.searchText));
        return;
    case DeepLink::activity:
        return select(SidebarItem::activity);
    case DeepLink::confirm:
        return stampTaskLink();
    case DeepLink::scan:
        break;
    }
}

void AppModel::routeScan(const deeplink::Request &request)
{
    if (request.scanPath) {
        select(SidebarItem::overview);
        m_scan.select(ScanScope::forFolder(*request.scanPath), true);
        return;
    }
    // A refresh keeps the page and is bound by the rules of rescanIfStale(), so a fresh result or
    // a busy app means no scan.
    if (request.isRefresh) {
        // Only the whole drive is refreshed from outside: a folder is rescanned when the user asks.
        if (m_scan.scope().kind == ScanScope::Kind::drive)
            rescanIfStale(false);
        return;
    }
    select(SidebarItem::overview);
    m_scan.select(ScanScope::drive(), true);
}

void AppModel::stampTaskLink()
{
    m_taskLinkAt = m_services.clock.now();
}

void AppModel::select(SidebarItem page)
{
    m_navigation.setSelection(page);
}

} // namespace sorvik

#include "moc_AppModel.cpp"
