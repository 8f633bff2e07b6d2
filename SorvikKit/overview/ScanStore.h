#pragma once
// Everything about the scan, on the main thread: the chosen scope and its saved report, the running scan
// and its live progress. Starts and stops scans through the engine, loads the saved scan when the app
// starts or the scope changes, and queues a scope chosen while a scan runs.

#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/overview/ScanJob.h"
#include "SorvikKit/overview/ScanProgress.h"
#include "SorvikKit/records/ScanReport.h"
#include "SorvikKit/records/ScanScope.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace sorvik {

class Clock;
class SettingsStore;

class ScanStore : public QObject
{
    Q_OBJECT
public:
    static constexpr EngineClient::Duration kLoadTimeout { 10'000 };

    // The scope is the one saved in defaults. Without a job centre the store makes its own.
    ScanStore(EngineClient &client, SettingsStore &defaults, Executor &mainThread, const Clock &clock,
              JobCenter *jobs = nullptr, QObject *parent = nullptr);

    const ScanScope &scope() const { return m_scope; }
    const std::optional<ScanReport> &report() const { return m_report; }
    const ScanJob &job() const { return m_job; }
    bool hasLoaded() const { return m_hasLoaded; }
    std::optional<SystemTime> scanStartedAt() const { return m_scanStartedAt; }
    std::optional<SystemTime> scanFinishedAt() const { return m_scanFinishedAt; }
    ScanProgress &progress() { return m_progress; }
    JobCenter &jobs() { return *m_jobs; }
    const std::optional<ScanScope> &queued() const { return m_queued; }

    // Starts a scan of the scope unless one runs or another long job holds the job centre.
    void scan();
    // Asks the running scan to stop; the engine's `cancelled` answer ends it.
    void stop();
    // Asks the engine for the saved scan of the scope; done runs once the answer is handled (not when a
    // newer load or a scope change dropped it).
    void loadSaved(std::function<void()> done = {});
    // Switches scope (saving it) and loads its saved scan, scanning it meanwhile when asked; while a scan
    // runs the switch waits for its end.
    void select(const ScanScope &scope, bool scan);
    // When the last scan known to the store happened: this run's start or end, or the saved report's end.
    std::optional<SystemTime> lastScanAt() const;

signals:
    void scopeChanged();
    void reportChanged();
    void jobChanged();
    // hasLoaded, scanStartedAt, scanFinishedAt.
    void statusChanged();

private:
    // Takes the job centre and sends the scan request; the caller tells the views. False when a scan or
    // another long job runs.
    bool beginScan();
    void scanAnswered(EngineResult<Answer<ScanReport>> answer);
    void endScan(ScanJob outcome);
    void loadAnswered(std::uint64_t generation, const ScanScope &scope, std::uint64_t scansSeen,
                      EngineResult<Answer<ScanReport>> answer, std::function<void()> done);
    void loadDecoded(std::uint64_t scansSeen, std::optional<ScanReport> report, std::function<void()> done);
    bool loadIsCurrent(std::uint64_t generation, const ScanScope &scope) const;
    void finishLoad(std::function<void()> done);
    void failUnlessScanning(std::string message);

    void setReport(std::optional<ScanReport> report);
    void setJob(ScanJob job);
    void setHasLoaded(bool loaded);

    EngineClient &m_client;
    SettingsStore &m_defaults;
    Executor &m_main;
    const Clock &m_clock;
    std::unique_ptr<JobCenter> m_ownJobs;
    JobCenter *m_jobs;

    ScanScope m_scope;
    std::optional<ScanReport> m_report;
    ScanJob m_job;
    bool m_hasLoaded = false;
    std::optional<SystemTime> m_scanStartedAt;
    std::optional<SystemTime> m_scanFinishedAt;
    ScanProgress m_progress;
    std::optional<ScanScope> m_queued;
    RequestHandle m_scanRequest;
    // Loads of the saved scan answer in any order; only the latest load of the current scope counts.
    std::uint64_t m_loadGeneration = 0;
    // Scans that published a report; a saved scan asked for before one of them is older than what it showed.
    std::uint64_t m_scansPublished = 0;
};

} // namespace sorvik
