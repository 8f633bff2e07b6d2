/*
 * Merges bursts of progress events into spaced due() signals and adds a steady tick while the view
 * is shown. Events go through eventArrived(), which fires at once or arms a one-shot timer;
 * showing the view and the tick emit due() directly, outside that spacing.
 */
#include "Disk_Sorvik/frame/ProgressTicker.h"

#include "SorvikKit/overview/ScanProgress.h"

#include <QEvent>
#include <QWidget>

namespace sorvik {

ProgressTicker::ProgressTicker(ScanProgress &progress, QWidget *view)
    : QObject(view)
{
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &ProgressTicker::fire);
    m_tick.setInterval(kTick);
    connect(&m_tick, &QTimer::timeout, this, &ProgressTicker::due);
    connect(&progress, &ScanProgress::latestChanged, this, &ProgressTicker::eventArrived);
    view->installEventFilter(this);
}

bool ProgressTicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        m_tick.start();
        Q_EMIT due();
    } else if (event->type() == QEvent::Hide) {
        m_tick.stop();
    }
    return QObject::eventFilter(watched, event);
}

void ProgressTicker::eventArrived()
{
    // The pending shot covers this event too, as due() carries no data.
    if (m_wait.isActive())
        return;
    const qint64 interval = kInterval.count();
    if (!m_sinceLast.isValid() || m_sinceLast.elapsed() >= interval) {
        fire();
        return;
    }
    // If the last shot was 30 ms ago, this waits the remaining 70.
    m_wait.start(int(interval - m_sinceLast.elapsed()));
}

void ProgressTicker::fire()
{
    m_sinceLast.start();
    Q_EMIT due();
}

} // namespace sorvik

#include "moc_ProgressTicker.cpp"
