#pragma once
// Everything the app shows about its own updates: the daily automatic check, the user's check, the
// download and install with their progress, and the notes on why an update was not installed. The engine
// does the work (`version`, `update --check`, `update --yes --wait-for <pid> --progress`); this store
// turns its answers into one state. While an install runs it holds the job centre's update job. Main
// thread only.

#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/records/UpdateInfo.h"
#include "shared/core/Clock.h"
#include "shared/settings/SettingsStore.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

class JobCenter;

class UpdateStore : public QObject
{
    Q_OBJECT
public:
    static constexpr std::string_view kAutomaticKey = "updates.automatic";
    // The decimal time of the last failed update whose note was already shown.
    static constexpr std::string_view kLastSeenFailureKey = "updates.lastSeenFailure";
    // An automatic check is due once the last one is more than this old.
    static constexpr std::chrono::seconds kCheckInterval { 86'400 };
    static constexpr EngineClient::Duration kVersionTimeout { 10'000 };
    static constexpr EngineClient::Duration kCheckTimeout { 60'000 };
    static constexpr std::string_view kFinishRunningTask = "Finish the running task first.";

    // How a refused check or install is worded and what it means for installing.
    struct Failure
    {
        enum class Kind { plain, blocked, busy };
        std::string text;
        Kind kind = Kind::plain;
        bool operator==(const Failure &) const = default;
    };

    using Done = std::function<void()>;

    // appPid: this process, which the engine waits for before it replaces the app; terminate quits the
    // app once an installed update is ready.
    UpdateStore(EngineClient &client, JobCenter &jobs, SettingsStore &settings, int appPid,
                std::function<void()> terminate, const Clock &clock, Executor &mainThread, QObject *parent = nullptr);

    const UpdateState &state() const { return m_state; }
    const std::optional<std::string> &server() const { return m_server; }
    const std::optional<std::string> &note() const { return m_note; }
    const std::optional<std::string> &installBlocked() const { return m_installBlocked; }
    bool automaticChecks() const { return m_automaticChecks; }
    // Stores the choice; turning it on does not check by itself.
    void setAutomaticChecks(bool on);

    // At start-up: what the engine remembers of earlier checks and attempts, then the automatic check if due.
    void load(Done done = {});
    // The hourly tick: a silent check when automatic checks are on and the last one is over a day old.
    void checkIfDue(SystemTime now);
    // The user's check.
    void checkNow();
    void install();
    // Stops a running download or verification.
    void cancelInstall();

    // A failed answer's text: the first error's own message, or ours for the codes we word ourselves.
    static Failure failure(const Envelope &answer, const std::string &fallback);

signals:
    // Any of the published values changed.
    void changed();

private:
    void apply(const UpdateVersionInfo &record);
    void check(bool silent);
    void checkAnswered(bool silent, const UpdateState &previous, EngineResult<Answer<UpdateInfo>> answer);
    void checkDecoded(bool silent, const UpdateState &previous, EngineResult<UpdateInfo> info);
    void checkFailed(bool silent, const UpdateState &previous, const std::string &text);
    void installAnswered(const UpdateInfo &info, EngineResult<Answer<InstallAnswer>> answer);
    void installFinished(const UpdateInfo &info, Answer<InstallAnswer> answer);
    void installDecoded(const UpdateInfo &info, EngineResult<InstallAnswer> decoded);
    void applyProgress(const ProgressEvent &event);
    void setState(UpdateState state);
    void setNote(std::optional<std::string> note);
    void setInstallBlocked(std::optional<std::string> reason);

    EngineClient &m_client;
    JobCenter &m_jobs;
    SettingsStore &m_settings;
    const int m_appPid;
    std::function<void()> m_terminate;
    const Clock &m_clock;
    Executor &m_main;

    UpdateState m_state;
    std::optional<std::string> m_server;
    std::optional<std::string> m_note;
    std::optional<std::string> m_installBlocked;
    bool m_automaticChecks = false;
    std::optional<SystemTime> m_lastChecked;
    RequestHandle m_task;
};

} // namespace sorvik
