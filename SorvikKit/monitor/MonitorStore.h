#pragma once
// Whether the background monitor is meant to run, what the session reports about its login item,
// whether the one-time notice about the monitor is due, and the last registration failure. The app
// registers the monitor at every launch unless the user turned it off, and again from scratch when the
// monitor program changed. Main thread only; the service's calls are quick and synchronous.

#include "SorvikKit/monitor/MonitorService.h"
#include "shared/settings/SettingsStore.h"

#include <QObject>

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

    MonitorStore(MonitorService &service, SettingsStore &settings, QObject *parent = nullptr);

    MonitorStatus status() const { return m_status; }
    bool isOn() const { return m_isOn; }
    bool showsNotice() const { return m_showsNotice; }
    const std::optional<std::string> &failure() const { return m_failure; }

    // At start-up, with the monitor program's current stamp (none when it cannot be read).
    void syncRegistration(const std::optional<std::string> &stamp);
    // The settings switch.
    void setOn(bool on);
    void refresh();
    void dismissNotice();

signals:
    void statusChanged();
    void isOnChanged();
    void showsNoticeChanged();
    void failureChanged();

private:
    bool isTurnedOff() const { return m_settings.boolean(kOffKey); }
    void setStatus(MonitorStatus status);
    void setIsOn(bool on);
    void setShowsNotice(bool shows);
    void setFailure(std::optional<std::string> failure);

    MonitorService &m_service;
    SettingsStore &m_settings;
    MonitorStatus m_status = MonitorStatus::notRegistered;
    bool m_isOn = false;
    bool m_showsNotice = false;
    std::optional<std::string> m_failure;
};

} // namespace sorvik
