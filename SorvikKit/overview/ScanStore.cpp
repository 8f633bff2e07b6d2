#include "SorvikKit/overview/ScanStore.h"

#include "SorvikKit/channel/EngineQuery.h"
#include "shared/core/Clock.h"
#include "shared/settings/SettingsStore.h"

#include <QPointer>

namespace sorvik {
namespace {

std::vector<std::string> withScope(std::vector<std::string> args, const ScanScope &scope)
{
    for (auto &argument : scope.arguments())
        args.push_back(std::move(argument));
    return args;
}

} // namespace

ScanStore::ScanStore(EngineClient &client, SettingsStore &defaults, Executor &mainThread, const Clock &clock,
                     JobCenter *jobs, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_defaults(defaults)
    , m_main(mainThread)
    , m_clock(clock)
    , m_ownJobs(jobs ? nullptr : std::make_unique<JobCenter>())
    , m_jobs(jobs ? jobs : m_ownJobs.get())
    , m_scope(ScanScope::load(defaults))
{ }

// ---- scanning ----------------------------------------------------------------------------------

void ScanStore::scan()
{
    if (!beginScan())
        return;
    setJob(ScanJob::scanning());
    emit statusChanged();
}

bool ScanStore::beginScan()
{
    if (m_job.is(ScanJob::Kind::scanning) || !m_jobs->tryStart(JobCenter::Job::Scan))
        return false;
    // The progress and the start are the new scan's before anyone hears it began: a view made for the
    // new job never shows the phase and counters the previous scan ended with.
    m_scanStartedAt = m_clock.now();
    m_progress.setLatest(std::nullopt);

    QPointer<ScanStore> self(this);
    Executor *main = &m_main;
    // Runs on the client's side; each event is published on the main thread, in the order it came.
    auto progress = [self, main](const ProgressEvent &event) {
        main->post([self, event] {
            if (self)
                self->m_progress.setLatest(event);
        });
    };
    m_scanRequest = m_client.request<ScanReport, Payload::line>(withScope({ "scan", "--progress" }, m_scope),
                                                                std::nullopt, std::move(progress), m_main,
                                                                [self](EngineResult<Answer<ScanReport>> answer) {
                                                                    if (self)
                                                                        self->scanAnswered(std::move(answer));
                                                                });
    return true;
}

void ScanStore::stop()
{
    m_scanRequest.cancel();
}

void ScanStore::scanAnswered(EngineResult<Answer<ScanReport>> answer)
{
    if (!answer)
        return endScan(ScanJob::failed(answer.error().message()));
    const Envelope &envelope = answer.value().envelope;
    switch (envelope.status) {
    case EnvelopeStatus::Failed:
    case EnvelopeStatus::NotFound:
        return endScan(ScanJob::failed(EngineQuery::failureMessage(envelope, "The scan failed.")));
    case EnvelopeStatus::Cancelled:
        return endScan(ScanJob::stopped(m_clock.now()));
    case EnvelopeStatus::Ok:
    case EnvelopeStatus::Complete:
    case EnvelopeStatus::Partial:
        break;
    }
    // A report that does not decode leaves the previous one in place; the scan still ended well.
    if (auto &report = answer.value().payload) {
        ++m_scansPublished;
        setReport(std::move(report.value()));
    }
    endScan(ScanJob::idle());
}

void ScanStore::endScan(ScanJob outcome)
{
    setJob(std::move(outcome));
    m_scanFinishedAt = m_clock.now();
    emit statusChanged();
    m_jobs->finish(JobCenter::Job::Scan);
    if (auto next = std::exchange(m_queued, std::nullopt))
        select(*next, true);
}

// ---- the saved scan ----------------------------------------------------------------------------

void ScanStore::loadSaved(std::function<void()> done)
{
    const std::uint64_t generation = ++m_loadGeneration;
    const ScanScope scope = m_scope;
    const std::uint64_t scansSeen = m_scansPublished;
    QPointer<ScanStore> self(this);
    m_client.request<ScanReport, Payload::line>(
        withScope({ "report" }, scope), kLoadTimeout, {}, m_main,
        [self, generation, scope, scansSeen, done = std::move(done)](EngineResult<Answer<ScanReport>> answer) {
            if (self)
                self->loadAnswered(generation, scope, scansSeen, std::move(answer), std::move(done));
        });
}

bool ScanStore::loadIsCurrent(std::uint64_t generation, const ScanScope &scope) const
{
    return generation == m_loadGeneration && scope == m_scope;
}

void ScanStore::loadAnswered(std::uint64_t generation, const ScanScope &scope, std::uint64_t scansSeen,
                             EngineResult<Answer<ScanReport>> answer, std::function<void()> done)
{
    if (!loadIsCurrent(generation, scope))
        return;
    if (!answer) {
        failUnlessScanning(answer.error().message());
        return finishLoad(std::move(done));
    }
    switch (answer.value().envelope.status) {
    case EnvelopeStatus::Failed:
        failUnlessScanning(EngineQuery::failureMessage(answer.value().envelope, "The saved scan could not be read."));
        return finishLoad(std::move(done));
    case EnvelopeStatus::NotFound:
    case EnvelopeStatus::Cancelled:
        return loadDecoded(scansSeen, std::nullopt, std::move(done));
    case EnvelopeStatus::Ok:
    case EnvelopeStatus::Complete:
    case EnvelopeStatus::Partial:
        break;
    }
    auto &report = answer.value().payload;
    loadDecoded(scansSeen, report ? std::optional<ScanReport>(std::move(report.value())) : std::nullopt, std::move(done));
}

void ScanStore::loadDecoded(std::uint64_t scansSeen, std::optional<ScanReport> report, std::function<void()> done)
{
    // A scan that ended while the engine looked up its saved scan showed something newer: keep it.
    if (scansSeen == m_scansPublished)
        setReport(std::move(report));
    finishLoad(std::move(done));
}

void ScanStore::finishLoad(std::function<void()> done)
{
    setHasLoaded(true);
    if (done)
        done();
}

void ScanStore::failUnlessScanning(std::string message)
{
    // The scan's own answer decides how a running scan ends.
    if (!m_job.is(ScanJob::Kind::scanning))
        setJob(ScanJob::failed(std::move(message)));
}

// ---- scopes ------------------------------------------------------------------------------------

void ScanStore::select(const ScanScope &scope, bool scan)
{
    if (m_job.is(ScanJob::Kind::scanning)) {
        if (scan && scope != m_scope)
            m_queued = scope;
        return;
    }
    if (scope == m_scope) {
        if (scan)
            this->scan();
        return;
    }
    m_scope = scope;
    // The engine starts on the new scope before anyone hears of it: the views catch up while it works,
    // and its answers reach this thread after them. The scan does not wait for the saved one either; a
    // scan that ends first keeps its own report.
    loadSaved();
    const bool scanning = scan && beginScan();
    m_scope.save(m_defaults);
    emit scopeChanged();
    setReport(std::nullopt);
    setHasLoaded(false);
    setJob(scanning ? ScanJob::scanning() : ScanJob::idle());
    if (scanning)
        emit statusChanged();
}

std::optional<SystemTime> ScanStore::lastScanAt() const
{
    std::optional<SystemTime> latest;
    const auto consider = [&](std::optional<SystemTime> candidate) {
        if (candidate && (!latest || *candidate > *latest))
            latest = candidate;
    };
    consider(m_scanStartedAt);
    consider(m_scanFinishedAt);
    if (m_report)
        consider(m_report->startedAt() + std::chrono::milliseconds(m_report->elapsedMs));
    return latest;
}

// ---- publishing --------------------------------------------------------------------------------

void ScanStore::setReport(std::optional<ScanReport> report)
{
    if (report == m_report)
        return;
    m_report = std::move(report);
    emit reportChanged();
}

void ScanStore::setJob(ScanJob job)
{
    if (job == m_job)
        return;
    m_job = std::move(job);
    emit jobChanged();
}

void ScanStore::setHasLoaded(bool loaded)
{
    if (loaded == m_hasLoaded)
        return;
    m_hasLoaded = loaded;
    emit statusChanged();
}

} // namespace sorvik

#include "moc_ScanStore.cpp"
