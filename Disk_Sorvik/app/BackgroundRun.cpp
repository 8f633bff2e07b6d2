#include "Disk_Sorvik/app/BackgroundRun.h"

#include "Disk_Sorvik/app/WidgetSync.h"
#include "SorvikKit/overview/ScanStore.h"

namespace sorvik {

BackgroundRun::BackgroundRun(ScanStore &scan, WidgetSync &widgets, QObject *parent)
    : QObject(parent)
    , m_scan(scan)
    , m_widgets(widgets)
{
    // Connected after the widget writer, which hears of a scan's end first and is busy by the time this
    // looks.
    connect(&m_scan, &ScanStore::jobChanged, this, &BackgroundRun::check);
    connect(&m_widgets, &WidgetSync::settled, this, &BackgroundRun::check);
}

void BackgroundRun::begin()
{
    m_begun = true;
    check();
}

void BackgroundRun::windowOpened()
{
    m_cancelled = true;
}

void BackgroundRun::check()
{
    if (!isWatching() || m_scan.job().is(ScanJob::Kind::scanning) || m_widgets.isBusy())
        return;
    m_finished = true;
    Q_EMIT finished();
}

} // namespace sorvik

#include "moc_BackgroundRun.cpp"
