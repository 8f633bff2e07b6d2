/*
 * Two independent paths feed the chart. refresh sends a history request to the engine and handles
 * the answer later in answered, while refreshMinutes reads the monitor's samples at once through
 * the injected reader. A failed history request leaves the earlier history standing and emits
 * nothing; missing or stale minutes replace the old samples with an empty list and are announced.
 */
#include "SorvikKit/overview/ChangeStore.h"

#include "shared/core/Log.h"

#include <QPointer>

namespace sorvik {
namespace {

const Log &changeLog()
{
    static const Log log("com.qetra.DiskSorvik", "change");
    return log;
}

void logFailure(const std::string &description)
{
    changeLog().error("Couldn't load the usage history: " + description);
}

} // namespace

ChangeStore::ChangeStore(EngineClient &client, ActivityReader activity, Executor &mainThread, const Clock &clock,
                         QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_activity(std::move(activity))
    , m_main(mainThread)
    , m_clock(clock)
{ }

void ChangeStore::refresh(std::function<void()> done)
{
    // The store may be destroyed while the request is pending. The guarded pointer then reads as
    // null and the answer is dropped, but done still runs.
    QPointer<ChangeStore> self(this);
    m_client.request({ "history" }, kHistoryTimeout, {}, m_main,
                     [self, done = std::move(done)](EngineResult<Envelope> answer) {
                         if (self)
                             self->answered(std::move(answer));
                         if (done)
                             done();
                     });
}

void ChangeStore::answered(EngineResult<Envelope> answer)
{
    if (!answer)
        return logFailure(answer.error().message());
    // Only a complete answer is a history; a partial one would draw a wrong curve.
    if (answer.value().status != EnvelopeStatus::Ok)
        return changeLog().error("The engine couldn't answer history.");
    try {
        // Decoding can throw. The assignment comes after it, so a failure keeps the previous
        // history.
        m_history = UsageHistory::fromEngineOutput(answer.value().raw, m_clock.now());
    } catch (const std::exception &e) {
        return logFailure(e.what());
    }
    emit historyChanged();
}

// A reading exactly 180 seconds old is still used; at 181 seconds the samples are cleared. The
// signal follows in both cases, even if nothing changed.
void ChangeStore::refreshMinutes(SystemTime now)
{
    const auto activity = m_activity ? m_activity() : std::nullopt;
    // A file written in the future counts as fresh.
    if (activity && now - activity->updatedAt <= kMinutesFreshFor)
        m_minutes = activity->usedSamples();
    else
        m_minutes.clear();
    emit minutesChanged();
}

} // namespace sorvik

#include "moc_ChangeStore.cpp"
