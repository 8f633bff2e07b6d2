#pragma once
// Whether the background monitor is meant to run, what the session reports about its login item,
// whether the one-time notice about the monitor is due, and the last registration failure. The app
// registers the monitor at every launch unless the user turned it off, and again from scratch when the
// monitor program changed. The store lives on the main thread; the service's calls run on a worker,
// since stopping a running monitor waits for it to let go of its lock, and their outcome is published
// back on the main thread in the order they were asked.

#include "SorvikKit/monitor/MonitorService.h"
#include "shared/core/Executor.h"
#include "shared/settings/SettingsStore.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

class MonitorStore : public QObject
{
    Q_OBJECT
public:
    // The user turned the monitor off; absent means on.
    static constexpr std::string_view kOffKey = "DiskSorvikMonitorOff";
    // The notice was dismissed and never shows again.
    static constexpr std::string_view kNoticeShownKey = "DiskSorvikMonitorNoticeShown";
    // The stamp of the monitor program that was last registered.
    static constexpr std::string_view kBuildKey = "DiskSorvikMonitorBuild";

    // Runs once the operation's outcome is published (not when the store is gone by then).
    using Done = std::function<void()>;

    // mainThread: where the store lives; worker: a serial executor for the service's calls. The
    // service must outlive the worker's queue.
    MonitorStore(MonitorService &service, SettingsStore &settings, Executor &mainThread, Executor &worker,
                 QObject *parent = nullptr);

    MonitorStatus status() const { return m_status; }
    bool isOn() const { return m_isOn; }
    bool showsNotice() const { return m_showsNotice; }
    const std::optional<std::string> &failure() const { return m_failure; }

    // At start-up, with the monitor program's current stamp (none when it cannot be read).
    void syncRegistration(const std::optional<std::string> &stamp, Done done = {});
    // The settings switch: the choice is stored and shown at once, the login item follows.
    void setOn(bool on, Done done = {});
    void refresh(Done done = {});
    void dismissNotice();

signals:
    void statusChanged();
    void isOnChanged();
    void showsNoticeChanged();
    void failureChanged();

private:
    // What one call on the worker found: its failure, and the status read right after it.
    struct Outcome
    {
        std::optional<std::string> failure;
        MonitorStatus status = MonitorStatus::notRegistered;
    };
    using Call = std::function<std::optional<std::string>(MonitorService &)>;

    // Runs call (none: only reads the status) on the worker and apply with its outcome here.
    void ask(Call call, std::function<void(const Outcome &)> apply);
    void registered(const Outcome &outcome, const std::optional<std::string> &stamp);
    bool isTurnedOff() const { return m_settings.boolean(kOffKey); }
    void setStatus(MonitorStatus status);
    void setIsOn(bool on);
    void setShowsNotice(bool shows);
    void setFailure(std::optional<std::string> failure);

    MonitorService &m_service;
    SettingsStore &m_settings;
    Executor &m_main;
    Executor &m_worker;
    MonitorStatus m_status = MonitorStatus::notRegistered;
    bool m_isOn = false;
    bool m_showsNotice = false;
    std::optional<std::string> m_failure;
};

} // namespace sorvik
