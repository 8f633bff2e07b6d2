#pragma once
// The engine's lifecycle as the views see it: starting, ready, restarting, or stopped with a sentence.
// Restarts the engine once after an unexpected stop (at most once in 30 s), and words every failure of
// the engine channel for the user. Main thread only.

#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/channel/RestartPolicy.h"

#include <QObject>

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace sorvik {

class JobCenter;

class EngineStore : public QObject
{
    Q_OBJECT
public:
    struct State
    {
        enum class Kind { Starting, Ready, Restarting, Stopped };
        Kind kind = Kind::Starting;
        std::string message; // Stopped only

        static State starting() { return {}; }
        static State ready() { return { Kind::Ready, {} }; }
        static State restarting() { return { Kind::Restarting, {} }; }
        static State stopped(std::string message) { return { Kind::Stopped, std::move(message) }; }
        bool operator==(const State &) const = default;
    };

    // mainThread runs this store's work; jobs, when given, holds off restart() while a long job runs.
    EngineStore(EngineClient &client, Executor &mainThread, const Clock &clock, JobCenter *jobs = nullptr,
                RestartPolicy policy = {}, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    const RestartPolicy &policy() const { return m_policy; }

    // Watches the client's stops (once) and starts the engine; done runs when the start has settled.
    void start(std::function<void()> done = {});
    // The user's second attempt: clears the restart spacing and starts again.
    void retry(std::function<void()> done = {});
    // Stops and starts the engine back to back. While a long job runs this waits for it to end, so
    // the job is not killed under the user.
    void restart(std::function<void()> done = {});

    static std::string message(const EngineError &error);
    static std::string message(const std::exception &error);

signals:
    void stateChanged();

private:
    void setState(State state);
    void startClient(std::function<void()> done);
    void handleStop(const std::optional<EngineError> &error);
    void restartNow();
    void jobsChanged();

    EngineClient &m_client;
    Executor &m_main;
    const Clock &m_clock;
    JobCenter *m_jobs;
    RestartPolicy m_policy;
    State m_state;
    bool m_watching = false;
    bool m_restartWaiting = false;
    std::vector<std::function<void()>> m_restartDone;
};

} // namespace sorvik
