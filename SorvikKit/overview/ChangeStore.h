#pragma once
// What the overview's change chart draws: the startup disk's used-space history from the engine, and the
// used space per minute that the background monitor leaves in the shared container. Failures are only
// logged; the chart keeps or lacks its data. Main thread only.

#include "SorvikKit/channel/EngineClient.h"
#include "shared/activity/DiskActivity.h"
#include "shared/core/Clock.h"
#include "shared/history/UsageHistory.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace sorvik {

class ChangeStore : public QObject
{
    Q_OBJECT
public:
    // Reads the monitor's minute file; none when there is no container or no usable file. Any thread.
    using ActivityReader = std::function<std::optional<DiskActivity>()>;

    static constexpr EngineClient::Duration kHistoryTimeout { 10'000 };
    static constexpr std::chrono::seconds kMinutesFreshFor { 180 };

    ChangeStore(EngineClient &client, ActivityReader activity, Executor &mainThread, const Clock &clock,
                QObject *parent = nullptr);

    // Stamped with the time it was decoded; once present, never absent again.
    const std::optional<UsageHistory> &history() const { return m_history; }
    // Oldest first; empty without a fresh minute file.
    const std::vector<UsedSample> &minutes() const { return m_minutes; }

    // Asks the engine for the history; done runs once the answer is handled.
    void refresh(std::function<void()> done = {});
    // Reads the minute file now and publishes its samples, or none when it is older than three minutes.
    void refreshMinutes(SystemTime now);

signals:
    void historyChanged();
    void minutesChanged();

private:
    void answered(EngineResult<Envelope> answer);

    EngineClient &m_client;
    ActivityReader m_activity;
    Executor &m_main;
    const Clock &m_clock;
    std::optional<UsageHistory> m_history;
    std::vector<UsedSample> m_minutes;
};

} // namespace sorvik
