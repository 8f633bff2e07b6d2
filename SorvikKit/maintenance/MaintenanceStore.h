#pragma once
// The Optimize page's one store: the engine's maintenance tasks, what is safe to clean in the current
// scope, the checkup of this computer and the ticks for the next fix run; a fix run through the job
// centre (optimize with progress, then a reload and a new checkup before the centre is released), and
// administrator tasks through the privileged helper. Views read it and call its operations; it never
// blocks. Main thread only.

#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/channel/QueryFailure.h"
#include "SorvikKit/maintenance/HelperService.h"
#include "SorvikKit/records/Checkup.h"
#include "SorvikKit/records/FindingsResult.h"
#include "SorvikKit/records/MaintenanceList.h"
#include "shared/core/Clock.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik {

class ScanStore;

class MaintenanceStore : public QObject
{
    Q_OBJECT
public:
    static constexpr EngineClient::Duration kLoadTimeout { 10'000 };
    static constexpr EngineClient::Duration kCheckTimeout { 30'000 };

    using Done = std::function<void()>;

    // A caller's hold on a load or a checkup it started. Cancelling it stops the engine's work; a
    // failure that follows is not published, since the caller no longer waits for it (an answer that
    // still arrives whole is kept).
    class Handle
    {
    public:
        void cancel() const;
        struct State;
        explicit Handle(std::shared_ptr<State> state = {})
            : m_state(std::move(state))
        { }

    private:
        std::shared_ptr<State> m_state;
    };

    // installedEngine: the engine of this installation, named by its absolute path in the commands the
    // views offer for a terminal. Reads the helper's status once.
    MaintenanceStore(EngineClient &client, ScanStore &scan, HelperService &helper, Executor &mainThread,
                     const Clock &clock, std::string installedEngine, QObject *parent = nullptr);

    const std::vector<MaintenanceTask> &tasks() const { return m_tasks; }
    const std::optional<FindingsResult::Total> &safe() const { return m_safe; }
    const std::optional<std::string> &failure() const { return m_failure; }
    const std::set<std::string> &running() const { return m_running; }
    const std::optional<MaintenanceRun> &lastRun() const { return m_lastRun; }
    HelperStatus helperStatus() const { return m_helperStatus; }
    const std::map<std::string, std::string> &adminNotes() const { return m_adminNotes; }
    const std::optional<std::string> &helperFailure() const { return m_helperFailure; }
    const std::optional<Checkup> &checkup() const { return m_checkup; }
    bool isChecking() const { return m_isChecking; }
    const std::optional<std::string> &checkupFailure() const { return m_checkupFailure; }
    const std::set<std::string> &selection() const { return m_selection; }
    const std::vector<std::string> &queued() const { return m_queued; }
    const std::optional<OptimizeResult> &receipt() const { return m_receipt; }
    const std::optional<std::string> &fixFailure() const { return m_fixFailure; }
    // When the last checkup was applied (by the app's clock, not the engine's).
    std::optional<SystemTime> checkedAt() const { return m_checkedAt; }
    // A fix run or an administrator task is in flight.
    bool isRunning() const { return m_runActive; }
    // The checks worth fixing of the last checkup: the sidebar's badge.
    int worthFixingCount() const { return m_checkup ? m_checkup->worthFixingCount() : 0; }
    JobCenter &jobs() { return m_jobs; }
    const JobCenter &jobs() const { return m_jobs; }

    // The task list, then what is safe to clean; failures land in failure().
    Handle load(Done done = {});
    // The checkup; failures land in checkupFailure(). Does nothing (but call done) while one runs.
    Handle check(Done done = {});
    void setSelected(const std::string &id, bool on);
    // Puts the receipt and the fix failure away and checks again.
    void checkAgain();
    // Stops the fix run's engine work; its reload and new checkup still follow.
    void stop();

    // Runs the fixes and tasks in one engine command; false when nothing started.
    bool fix(std::vector<std::string> ids);
    // Runs one of the helper's own tasks as root; false when the request was not taken up. A task the
    // list shows without its tools is not run (nobody is asked for a password): its note says why.
    bool runAdministratorTask(const std::string &id);
    void refreshHelperStatus();
    // Removes the helper's socket unit; a refusal lands in helperFailure().
    void removeHelper(Done done = {});

    // What to paste in a terminal for an administrator task when the helper cannot run it: the
    // installed engine by its absolute path. Only for the helper's own tasks, whatever the engine lists.
    std::optional<std::string> terminalCommand(const std::string &taskId) const;

signals:
    // Any published value changed.
    void changed();
    // The receipt was set or cleared.
    void receiptChanged();

private:
    void publish();
    void loadTasksAnswered(std::uint64_t generation, const std::shared_ptr<Handle::State> &handle,
                           QueryResult<MaintenanceList> answer, Done done);
    void loadSafeAnswered(std::uint64_t generation, const std::shared_ptr<Handle::State> &handle,
                          QueryResult<FindingsResult> answer, Done done);
    void checkAnswered(const std::shared_ptr<Handle::State> &handle, QueryResult<Checkup> answer, Done done);
    void applyCheckup(Checkup checkup);

    void fixAnswered(EngineResult<Answer<OptimizeResult>> answer);
    void fixDecoded(const Envelope &envelope, EngineResult<OptimizeResult> result);
    void applyProgress(std::uint64_t run, const ProgressEvent &event);
    void finishFixRun();

    void administratorRunStarts(const PrivilegedHelper::Task &task);
    void registered(const PrivilegedHelper::Task &task, std::optional<std::string> failure);
    void helperAnswered(const std::string &id, HelperRunResult result);
    void helperRunDecoded(const std::string &id, const Envelope &envelope, EngineResult<MaintenanceRun> run);
    void endAdministratorRun();
    void noteAdmin(const std::string &id, std::string note);

    EngineClient &m_client;
    ScanStore &m_scan;
    JobCenter &m_jobs;
    HelperService &m_helper;
    Executor &m_main;
    const Clock &m_clock;
    std::string m_installedEngine;

    std::vector<MaintenanceTask> m_tasks;
    std::optional<FindingsResult::Total> m_safe;
    std::optional<std::string> m_failure;
    std::set<std::string> m_running;
    std::optional<MaintenanceRun> m_lastRun;
    HelperStatus m_helperStatus = HelperStatus::notRegistered;
    std::map<std::string, std::string> m_adminNotes;
    std::optional<std::string> m_helperFailure;
    std::optional<Checkup> m_checkup;
    bool m_isChecking = false;
    std::optional<std::string> m_checkupFailure;
    std::set<std::string> m_selection;
    std::vector<std::string> m_queued;
    std::optional<OptimizeResult> m_receipt;
    std::optional<std::string> m_fixFailure;

    std::optional<SystemTime> m_checkedAt;
    std::set<std::string> m_personTicked;
    std::set<std::string> m_personUnticked;
    std::vector<std::string> m_scopeArguments;
    std::uint64_t m_loadGeneration = 0;
    // A fix run or an administrator task holds the store from its start to its last step.
    bool m_runActive = false;
    // An administrator request waits for the helper to be added; no second one starts meanwhile.
    bool m_registering = false;
    // Counts fix runs, so a progress event that arrives late is not applied to the next run.
    std::uint64_t m_fixRun = 0;
    RequestHandle m_fixRequest;
    std::weak_ptr<Handle::State> m_checkInFlight;
};

} // namespace sorvik
