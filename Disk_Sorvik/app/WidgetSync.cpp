/*
 * Keeps the widgets' files in step with the app: the monitor's state, a summary of the last drive
 * scan and the usage history. Changes in the overview, the scan or the Trash restart a short
 * timer, and the summary is put together when it runs out. If figures are out of date or the
 * clean-up rows are absent, a request goes out first and its answer leads back to the same step. A
 * new summary is written before the engine is asked for the history. Flags mark the outstanding
 * work, and settled() is emitted when none is left.
 */
#include "Disk_Sorvik/app/WidgetSync.h"

#include "Disk_Sorvik/app/InstalledApps.h"
#include "SorvikKit/channel/EngineCommands.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/monitor/MonitorStore.h"
#include "SorvikKit/overview/OverviewStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "shared/core/Log.h"
#include "shared/text/PathText.h"

#include <QPointer>

#include <algorithm>

namespace sorvik {
namespace {

constexpr std::size_t kMostCategories = 12;
constexpr EngineClient::Duration kHistoryTimeout { 10'000 };

const Log &log()
{
    static const Log instance("com.qetra.DiskSorvik", "widget");
    return instance;
}

SystemTime startOf(const ScanReport &report)
{
    return json::dateFromUnixMs(static_cast<double>(report.startedAtUnixMs));
}

} // namespace

// The scanning flag starts from the scan's present state, so a scan already running at creation is
// still noticed when it ends.
WidgetSync::WidgetSync(ScanStore &scan, OverviewStore &overview, MonitorStore &monitor, EngineClient &client,
                       Files files, const Clock &clock, Executor &mainThread, QObject *parent)
    : QObject(parent)
    , m_scan(scan)
    , m_overview(overview)
    , m_monitor(monitor)
    , m_client(client)
    , m_files(std::move(files))
    , m_clock(clock)
    , m_main(mainThread)
    , m_lastIsOn(monitor.isOn())
    , m_scanning(scan.job().is(ScanJob::Kind::scanning))
{
    // The value current at creation is not written: only what changes after it.
    connect(&m_monitor, &MonitorStore::isOnChanged, this, &WidgetSync::monitorChanged);
    connect(&m_overview, &OverviewStore::changed, this, &WidgetSync::settleThenWrite);
    connect(&m_scan, &ScanStore::jobChanged, this, &WidgetSync::scanJobChanged);
    // Without this first timer, nothing would be written or reported as settled until one of the
    // stores changed.
    settleThenWrite();
}

WidgetSync::~WidgetSync()
{
    if (m_settleTimer)
        m_main.cancel(m_settleTimer);
}

// ---- the scan -----------------------------------------------------------------------------------

void WidgetSync::scanJobChanged()
{
    // The end of a scan is the step from scanning to idle. Idle to idle is ignored, and a scan
    // that ends in another state only updates the flag.
    const bool scanning = m_scan.job().is(ScanJob::Kind::scanning);
    // Only a scan that ended well published a report (a saved scan loaded at launch changes nothing here).
    if (std::exchange(m_scanning, scanning) && m_scan.job().is(ScanJob::Kind::idle)) {
        m_scanEnded = true;
        settleThenWrite();
    }
}

// ---- the monitor's state ------------------------------------------------------------------------

void WidgetSync::monitorChanged()
{
    const bool isOn = m_monitor.isOn();
    // The new value is remembered before the write, so a failed write is not repeated until the
    // state changes again.
    if (std::exchange(m_lastIsOn, isOn) == isOn)
        return;
    writeMonitorState(isOn);
}

void WidgetSync::writeMonitorState(bool isOn)
{
    // The container is asked for at each write. No function, or no container in its answer, means
    // that nothing is written.
    const auto files = m_files ? m_files() : std::nullopt;
    if (!files)
        return;
    if (const auto error = files->write(MonitorState { MonitorState::currentSchema, isOn, m_clock.now() }))
        log().error("Couldn't write the monitor state: " + SharedFiles::describe(*error));
}

// ---- the Trash ----------------------------------------------------------------------------------

void WidgetSync::trashChanged(const std::optional<TrashListing> &listing)
{
    updateTrash(listing);
    settleThenWrite();
}

void WidgetSync::updateTrash(const std::optional<TrashListing> &listing)
{
    // Not loaded or failed: the last size seen stays.
    if (!listing)
        return;
    // A negative count becomes 0 before the cast; -1 would otherwise turn into
    // 18446744073709551615.
    const auto count = static_cast<std::uint64_t>(std::max<std::int64_t>(listing->count, 0));
    // The same size and count keep their earlier time, so the stamp tells when these figures were
    // first seen.
    if (m_trashTotal && m_trashTotal->bytes == listing->allocatedBytes && m_trashTotal->count == count)
        return;
    m_trashTotal = WidgetSummary::Trash { listing->allocatedBytes, count, m_clock.now() };
}

// ---- the summary --------------------------------------------------------------------------------

void WidgetSync::settleThenWrite()
{
    // Each change restarts the wait, so three changes in quick succession lead to one write,
    // kSettle after the last.
    if (m_settleTimer)
        m_main.cancel(m_settleTimer);
    QPointer<WidgetSync> self(this);
    m_settleTimer = m_main.postAfter(kSettle, [self] {
        if (!self)
            return;
        // The timer has fired, so its id is cleared first; otherwise isBusy() would stay true and
        // settled() would not follow.
        self->m_settleTimer = 0;
        self->writeSummary();
        self->announceIfSettled();
    });
}

bool WidgetSync::isBusy() const
{
    // A timer id of 0 stands for no timer.
    return m_settleTimer != 0 || m_reloadingOverview || m_loadingCategories || m_writingHistory;
}

void WidgetSync::announceIfSettled()
{
    if (!isBusy())
        Q_EMIT settled();
}

std::optional<WidgetSummary> WidgetSync::summaryOf(const ScanReport &report,
                                                   const std::vector<Breakdown::Bucket> &buckets,
                                                   const FindingsResult::Total &safe, Rows rows,
                                                   std::optional<WidgetSummary::Trash> trash)
{
    // The summary describes a whole volume, so a scan of a path, or a report without capacity
    // figures, gives none.
    if (report.scope.kind == "path" || !report.coverageDetails || !report.coverageDetails->capacity)
        return std::nullopt;
    const ScanReport::Capacity &capacity = *report.coverageDetails->capacity;
    WidgetSummary summary;
    summary.scannedAt = startOf(report);
    summary.volumeName =
        capacity.volumeName && !capacity.volumeName->empty() ? *capacity.volumeName : ScanScope::startupVolumeName();
    summary.totalBytes = capacity.totalBytes;
    summary.usedBytes = capacity.usedBytes;
    summary.freeBytes = capacity.freeBytes;
    summary.hiddenBytes = capacity.hiddenBytes.value_or(0);
    std::vector<Breakdown::Bucket> filled;
    std::copy_if(buckets.begin(), buckets.end(), std::back_inserter(filled),
                 [](const Breakdown::Bucket &bucket) { return bucket.allocatedBytes > 0; });
    // Equal sizes keep the engine's order.
    std::stable_sort(filled.begin(), filled.end(),
                     [](const auto &a, const auto &b) { return a.allocatedBytes > b.allocatedBytes; });
    // With 15 filled buckets the 12 largest are listed; the other three are left out, not added
    // together.
    for (std::size_t i = 0; i < filled.size() && i < kMostCategories; ++i)
        summary.categories.push_back({ filled[i].bucket, filled[i].label, filled[i].allocatedBytes });
    summary.safeBytes = safe.allocatedBytes;
    summary.safeCount = safe.count;
    summary.cleanCategories = std::move(rows);
    summary.trash = trash;
    return summary;
}

void WidgetSync::writeSummary()
{
    // The flag is used up here even if the scope check below returns, so one scan's end asks for
    // at most one reload.
    const bool scanEnded = std::exchange(m_scanEnded, false);
    if (m_scan.scope().kind != ScanScope::Kind::drive)
        return;
    const auto &report = m_scan.report();
    // The overview's page reloads its figures for a new report only while it is shown; the settle time let
    // it start, so a reload here is never a second one. Its answers come back through changed().
    if (scanEnded && report && m_overview.refreshedFor() != report) {
        // Keeps isBusy() true until the overview has finished, so settled() is not sent while the
        // figures are still on their way.
        m_reloadingOverview = true;
        QPointer<WidgetSync> self(this);
        return m_overview.refresh(report, m_scan.scope(), [self] {
            if (!self)
                return;
            self->m_reloadingOverview = false;
            self->announceIfSettled();
        });
    }
    const auto &breakdown = m_overview.breakdown();
    const auto &safe = m_overview.safe();
    // After a failed reload, or while a reload waits for its answers, the overview keeps its older figures,
    // which may belong to another scan.
    if (!report || !breakdown || !safe || m_overview.failure() || m_overview.figuresFor() != report)
        return;
    // The rows belong to one scan and one safe total. A new scan, or a total that changed within
    // the same scan, makes them outdated.
    const CategoriesKey key { startOf(*report), *safe };
    Rows rows;
    // An empty list says that there is nothing to clean and needs no request. Rows left unset mean
    // that the list could not be fetched.
    if (safe->count == 0) {
        rows.emplace();
    } else if (m_categories && m_categories->key == key) {
        // A failed fetch is not tried again for the same scan and total.
        rows = m_categories->rows;
    } else {
        // Nothing is written yet. The answer calls writeSummary() again, which then finds the rows
        // under this key.
        return fetchCategories(key);
    }
    auto summary = summaryOf(*report, breakdown->buckets, *safe, std::move(rows), m_trashTotal);
    if (!summary || summary == m_lastSummary)
        return;
    const auto files = m_files ? m_files() : std::nullopt;
    if (!files) {
        // The absence of a container is logged once, not at every change.
        if (!std::exchange(m_loggedNoContainer, true))
            log().info("No shared container, so the widget summary isn't written.");
        return;
    }
    if (const auto error = files->write(*summary)) {
        log().error("Couldn't write the widget summary: " + SharedFiles::describe(*error));
        return;
    }
    // Remembered only after a successful write, so a failed one is tried again at the next change.
    // The history request below therefore also follows only a summary that was stored.
    m_lastSummary = std::move(summary);
    writeHistory(*files);
}

void WidgetSync::fetchCategories(const CategoriesKey &key)
{
    // Later changes can lead here again while the answer is awaited, and the same key must not be
    // requested twice.
    if (m_loadingCategories == key)
        return;
    m_loadingCategories = key;
    QPointer<WidgetSync> self(this);
    m_overview.safeFindings(EngineCommands::kWidgetFindingsTimeout, [self, key](QueryResult<SafeFindings> answer) {
        if (self)
            self->categoriesFetched(key, std::move(answer));
    });
}

void WidgetSync::categoriesFetched(const CategoriesKey &key, QueryResult<SafeFindings> answer)
{
    // A newer scan or total started its own fetch meanwhile.
    if (m_loadingCategories != key)
        return;
    Rows rows;
    if (const auto *found = std::get_if<SafeFindings>(&answer)) {
        rows = uniqueSafeFindings(found->findings, &WidgetSync::findingName);
    } else {
        log().error("Couldn't list the safe findings for the menu bar: " + std::get<QueryFailure>(answer).message);
    }
    // Both members are set before writeSummary() runs. It looks for the key in m_categories, and
    // without an entry for a failed fetch it would send the same request again after each failure.
    m_loadingCategories.reset();
    m_categories = Categories { key, std::move(rows) };
    writeSummary();
    announceIfSettled();
}

// The tool's name comes first, then the installed app's, then the finding's own title. A folder
// called pip with no tool set matches no app and so keeps the title.
std::string WidgetSync::findingName(const Finding &finding)
{
    if (finding.tool)
        return *finding.tool;
    // A per-app folder (~/.cache/org.example.Maps) is named after the installed app it belongs to.
    const std::string_view last = PathText::lastComponent(finding.path.display);
    if (const auto app = InstalledApps::cached(QString::fromUtf8(last.data(), qsizetype(last.size()))))
        return app->name.toStdString();
    return finding.title;
}

// ---- the history --------------------------------------------------------------------------------

void WidgetSync::writeHistory(const SharedFiles &files)
{
    QPointer<WidgetSync> self(this);
    m_writingHistory = true;
    // The callback takes its own copy of files, since the caller's object may be gone when the
    // answer comes.
    m_client.request({ "history" }, kHistoryTimeout, {}, m_main, [self, files](EngineResult<Envelope> answer) {
        if (!self)
            return;
        self->historyAnswered(files, std::move(answer));
        // Cleared only after the file has been handled, because settled() can let a launch without
        // a window quit.
        self->m_writingHistory = false;
        self->announceIfSettled();
    });
}

void WidgetSync::historyAnswered(const SharedFiles &files, EngineResult<Envelope> answer)
{
    static constexpr std::string_view failed = "Couldn't write the widget history: ";
    // On this and every later failure the history file already there is left as it is.
    if (!answer)
        return log().error(std::string(failed) + EngineStore::message(answer.error()));
    const Envelope &envelope = answer.value();
    // Only a successful answer of the engine version we read replaces the history the widget shows.
    if (envelope.status != EnvelopeStatus::Ok || !UsageHistory::isStorableAnswer(envelope.raw, std::nullopt)) {
        std::string reason(failed);
        reason += "the engine's answer was not a successful one of this version";
        return log().error(reason);
    }
    // Decoding throws on an answer of the wrong shape. It is caught here so that the error is
    // logged and does not leave the callback.
    try {
        const auto history = UsageHistory::fromEngineOutput(envelope.raw, m_clock.now());
        if (const auto error = files.write(history))
            log().error(std::string(failed) + SharedFiles::describe(*error));
    } catch (const json::DecodeError &e) {
        log().error(std::string(failed) + e.what());
    }
}

} // namespace sorvik

#include "moc_WidgetSync.cpp"
