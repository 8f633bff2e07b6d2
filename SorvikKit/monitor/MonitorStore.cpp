/*
 * Turns each request about the login item into a call on the worker and applies its outcome on the
 * main thread. All such requests pass through ask, which pairs the service call with a status read
 * and hands both to a callback. The stored off switch decides what is wanted, while the service
 * only reports what is. The setters emit their signal only when a value really changes, so
 * callbacks may set the same value repeatedly.
 */
#include "SorvikKit/monitor/MonitorStore.h"

#include <QPointer>

namespace sorvik {
namespace {

void finish(const MonitorStore::Done &done)
{
    if (done)
        done();
}

} // namespace

MonitorStore::MonitorStore(MonitorService &service, SettingsStore &settings, Executor &mainThread, Executor &worker,
                           QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_settings(settings)
    , m_main(mainThread)
    , m_worker(worker)
{ }

void MonitorStore::ask(Call call, std::function<void(const Outcome &)> apply)
{
    // The worker task holds the service and executor by pointer and never touches the store; the
    // guarded pointer is tested only back on the main thread. That is why callbacks passed to ask
    // can capture a plain this.
    QPointer<MonitorStore> self(this);
    MonitorService *service = &m_service;
    Executor *main = &m_main;
    m_worker.post([self, service, main, call = std::move(call), apply = std::move(apply)] {
        Outcome outcome;
        if (call)
            outcome.failure = call(*service);
        outcome.status = service->status();
        main->post([self, outcome = std::move(outcome), apply] {
            if (self)
                apply(outcome);
        });
    });
}

void MonitorStore::syncRegistration(const std::optional<std::string> &stamp, Done done)
{
    if (!m_service.isSupported()) {
        setStatus(MonitorStatus::unsupported);
        setIsOn(false);
        return finish(done);
    }
    if (isTurnedOff()) {
        setIsOn(false);
        return ask({}, [this, done](const Outcome &outcome) {
            setStatus(outcome.status);
            finish(done);
        });
    }
    // A changed monitor program is registered afresh, so the session runs the new one.
    const bool fresh = stamp && m_settings.string(kBuildKey) != stamp;
    // Without a readable stamp, or with the stamp already stored, this is a plain registration.
    ask([fresh](MonitorService &service) { return fresh ? service.renewItem() : service.registerItem(); },
        [this, stamp, done](const Outcome &outcome) {
            registered(outcome, stamp);
            finish(done);
        });
}

void MonitorStore::registered(const Outcome &outcome, const std::optional<std::string> &stamp)
{
    // The stamp stays unstored after a failure, so a changed program still counts as changed at
    // the next sync and is renewed again.
    if (outcome.failure) {
        setFailure(outcome.failure);
        setStatus(outcome.status);
        return;
    }
    if (stamp)
        m_settings.set(kBuildKey, *stamp);
    setFailure(std::nullopt);
    setIsOn(true);
    setStatus(outcome.status);
    if (!m_settings.boolean(kNoticeShownKey))
        setShowsNotice(true);
}

void MonitorStore::setOn(bool on, Done done)
{
    if (!m_service.isSupported())
        return finish(done);
    // Stored before the call is queued, because the callback reads the switch again.
    m_settings.set(kOffKey, !on);
    setIsOn(on);
    ask([on](MonitorService &service) { return on ? service.registerItem() : service.unregisterItem(); },
        [this, done](const Outcome &outcome) {
            setFailure(outcome.failure);
            // Read from the settings rather than from the captured value: if the user switches on
            // and then quickly off, the outcome of the first call already shows off.
            setIsOn(!isTurnedOff());
            setStatus(outcome.status);
            finish(done);
        });
}

void MonitorStore::refresh(Done done)
{
    const bool supported = m_service.isSupported();
    setIsOn(supported && !isTurnedOff());
    if (!supported) {
        setStatus(MonitorStatus::unsupported);
        return finish(done);
    }
    ask({}, [this, done](const Outcome &outcome) {
        setIsOn(!isTurnedOff());
        setStatus(outcome.status);
        finish(done);
    });
}

void MonitorStore::dismissNotice()
{
    setShowsNotice(false);
    // Only a dismissal is remembered; a notice left open becomes due again at the next successful
    // sync.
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

#include "moc_MonitorStore.cpp"
