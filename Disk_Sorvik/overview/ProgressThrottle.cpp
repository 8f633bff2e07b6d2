/*
 * Spaces out redraw signals with a clock for the time since the last one and a single-shot timer
 * for events that come too early.
 */
#include "Disk_Sorvik/overview/ProgressThrottle.h"

#include "SorvikKit/overview/ScanProgress.h"

namespace sorvik {

ProgressThrottle::ProgressThrottle(ScanProgress &progress, QObject *parent)
    : QObject(parent)
{
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &ProgressThrottle::fire);
    connect(&progress, &ScanProgress::latestChanged, this, &ProgressThrottle::eventArrived);
}

void ProgressThrottle::eventArrived()
{
    // The pending timeout covers this event too.
    if (m_wait.isActive())
        return;
    const qint64 interval = kInterval.count();
    if (!m_sinceLast.isValid() || m_sinceLast.elapsed() >= interval) {
        fire();
        return;
    }
    // An event 30 ms after the last signal waits the remaining 70 ms.
    m_wait.start(int(interval - m_sinceLast.elapsed()));
}

void ProgressThrottle::fire()
{
    m_sinceLast.start();
    Q_EMIT due();
}

} // namespace sorvik
