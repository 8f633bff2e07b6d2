#include "SorvikKit/monitor/MonitorStore.h"

namespace sorvik {

MonitorStore::MonitorStore(MonitorService &service, SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_settings(settings)
{ }

void MonitorStore::syncRegistration(const std::optional<std::string> &stamp)
{
    if (!m_service.isSupported()) {
        setStatus(MonitorStatus::unsupported);
        setIsOn(false);
        return;
    }
    if (isTurnedOff()) {
        setIsOn(false);
        setStatus(m_service.status());
        return;
    }
    // A changed monitor program is registered from scratch, so the session starts the new one.
    if (stamp && m_settings.string(kBuildKey) != stamp)
        m_service.unregisterItem();
    if (auto error = m_service.registerItem()) {
        setFailure(std::move(error));
        setStatus(m_service.status());
        return;
    }
    if (stamp)
        m_settings.set(kBuildKey, *stamp);
    setFailure(std::nullopt);
    setIsOn(true);
    setStatus(m_service.status());
    if (!m_settings.boolean(kNoticeShownKey))
        setShowsNotice(true);
}

void MonitorStore::setOn(bool on)
{
    if (!m_service.isSupported())
        return;
    m_settings.set(kOffKey, !on);
    setFailure(on ? m_service.registerItem() : m_service.unregisterItem());
    refresh();
}

void MonitorStore::refresh()
{
    const bool supported = m_service.isSupported();
    setIsOn(supported && !isTurnedOff());
    setStatus(supported ? m_service.status() : MonitorStatus::unsupported);
}

void MonitorStore::dismissNotice()
{
    setShowsNotice(false);
    m_settings.set(kNoticeShownKey, true);
}

void MonitorStore::setStatus(MonitorStatus status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void MonitorStore::setIsOn(bool on)
{
    if (m_isOn == on)
        return;
    m_isOn = on;
    emit isOnChanged();
}

void MonitorStore::setShowsNotice(bool shows)
{
    if (m_showsNotice == shows)
        return;
    m_showsNotice = shows;
    emit showsNoticeChanged();
}

void MonitorStore::setFailure(std::optional<std::string> failure)
{
    if (m_failure == failure)
        return;
    m_failure = std::move(failure);
    emit failureChanged();
}

} // namespace sorvik
