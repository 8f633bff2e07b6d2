/*
 * Keeps a view in step with a stream of progress events, using the running single-shot timer as
 * the sign that a redraw is already on its way.
 */
#include "Disk_Sorvik/files/ProgressFollower.h"

#include "SorvikKit/overview/ScanProgress.h"

namespace sorvik {

ProgressFollower::ProgressFollower(ScanProgress &progress, std::function<void()> redraw, QObject *owner)
    : QObject(owner)
    , m_redraw(std::move(redraw))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_redraw(); });
    connect(&progress, &ScanProgress::latestChanged, this, [this] {
        // Dropping the event loses nothing, as the pending timeout redraws anyway.
        if (m_timer.isActive())
            return;
        m_redraw();
        m_timer.start();
    });
}

} // namespace sorvik

#include "moc_ProgressFollower.cpp"
