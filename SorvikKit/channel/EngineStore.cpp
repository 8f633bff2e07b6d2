/*
 * Drives the client through starts and restarts and turns each outcome into a State, signalled
 * only when it changes. An unexpected stop goes through the restart policy, while a requested
 * restart waits until the JobCenter is idle. Client callbacks hold a QPointer, so one that runs
 * after the store is gone leaves its state alone.
 */
#include "SorvikKit/channel/EngineStore.h"

#include "SorvikKit/channel/JobCenter.h"

#include <QPointer>

namespace sorvik {

EngineStore::EngineStore(EngineClient &client, Executor &mainThread, const Clock &clock, JobCenter *jobs,
                         RestartPolicy policy, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_main(mainThread)
    , m_clock(clock)
    , m_jobs(jobs)
    , m_policy(policy)
{
    if (m_jobs)
        connect(m_jobs, &JobCenter::runningChanged, this, &EngineStore::jobsChanged);
}

std::string EngineStore::message(const EngineError &error)
{
    return error.message();
}

std::string EngineStore::message(const std::exception &error)
{
    return error.what();
}

void EngineStore::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

void EngineStore::start(std::function<void()> done)
{
    // retry() and restart() do not register the handler, so stops are noticed only once start()
    // has run.
    if (!m_watching) {
        m_watching = true;
        QPointer<EngineStore> self(this);
        m_client.setStopHandler(m_main, [self](std::optional<EngineError> error) {
            if (self)
                self->handleStop(error);
        });
    }
    startClient(std::move(done));
}

void EngineStore::retry(std::function<void()> done)
{
    // A default policy replaces the current one, including one passed to the constructor.
    m_policy = RestartPolicy();
    setState(State::restarting());
    startClient(std::move(done));
}

void EngineStore::restart(std::function<void()> done)
{
    if (done)
        m_restartDone.push_back(std::move(done));
    // Calls made while a job runs collapse into one restart: two calls during a scan restart the
    // engine once, then run both callbacks.
    if (m_jobs && !m_jobs->isIdle()) {
        m_restartWaiting = true;
        return;
    }
    restartNow();
}

void EngineStore::restartNow()
{
    m_restartWaiting = false;
    setState(State::restarting());
    // Taken out before the client is called, so a restart() made meanwhile collects its callbacks
    // for its own run.
    auto callbacks = std::move(m_restartDone);
    m_restartDone.clear();
    QPointer<EngineStore> self(this);
    m_client.restart(m_main, [self, callbacks = std::move(callbacks)](std::optional<EngineError> error) {
        if (self)
            self->setState(error ? State::stopped(message(*error)) : State::ready());
        for (const auto &done : callbacks)
            done();
    });
}

void EngineStore::jobsChanged()
{
    // Starting a job also emits this signal, hence the idle test; m_jobs is set because only its
    // signal leads here.
    if (m_restartWaiting && m_jobs->isIdle())
        restartNow();
}

void EngineStore::startClient(std::function<void()> done)
{
    QPointer<EngineStore> self(this);
    m_client.start(m_main, [self, done = std::move(done)](std::optional<EngineError> error) {
        if (self)
            self->setState(error ? State::stopped(message(*error)) : State::ready());
        if (done)
            done();
    });
}

void EngineStore::handleStop(const std::optional<EngineError> &error)
{
    if (!error)
        return; // a stop the app asked for
    // When the policy refuses, the store stays stopped until start(), retry() or restart() is
    // called.
    if (!m_policy.allowsRestart(m_clock.now())) {
        setState(State::stopped(message(*error)));
        return;
    }
    setState(State::restarting());
    startClient({});
}

} // namespace sorvik

#include "moc_EngineStore.cpp"
