/*
 * One button with two roles, chosen by the scan store's job. refresh() sets the look from the job,
 * the scope, the engine's state and the running jobs, and runs whenever one of them reports a
 * change; act() asks the store again when clicked. The three stores are held by reference and must
 * outlive the button.
 */
#include "Disk_Sorvik/shell/ScanButton.h"

#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/overview/ScanStore.h"

namespace sorvik {

ScanButton::ScanButton(ScanStore &scan, EngineStore &engine, JobCenter &jobs, std::string volumeName, QWidget *parent)
    : ProminentButton({}, parent)
    , m_scan(scan)
    , m_engine(engine)
    , m_jobs(jobs)
    , m_volumeName(std::move(volumeName))
    , m_homeFolder(ScanScope::homeDirectory())
{
    setObjectName(QStringLiteral("scanButton"));
    connect(this, &QPushButton::clicked, this, &ScanButton::act);
    connect(&m_scan, &ScanStore::jobChanged, this, &ScanButton::refresh);
    connect(&m_scan, &ScanStore::scopeChanged, this, &ScanButton::refresh);
    connect(&m_engine, &EngineStore::stateChanged, this, &ScanButton::refresh);
    connect(&m_jobs, &JobCenter::runningChanged, this, &ScanButton::refresh);
    refresh();
}

bool ScanButton::scanning() const
{
    return m_scan.job().is(ScanJob::Kind::scanning);
}

void ScanButton::refresh()
{
    if (scanning()) {
        setText(tr("Stop"));
        setSymbol("stop.fill");
        setToolTip(tr("Stop the scan"));
        // Set without the engine and idle tests below, which could otherwise leave a running scan
        // with no way to stop it.
        setEnabled(true);
    } else {
        const std::string title = m_scan.scope().shownTitle(m_homeFolder, m_volumeName);
        setText(tr("Scan"));
        setSymbol("arrow.clockwise");
        setToolTip(tr("Scan %1").arg(QString::fromStdString(title)));
        setEnabled(m_engine.state().kind == EngineStore::State::Kind::Ready && m_jobs.isIdle());
    }
    // Comes after both branches so that the accessible name changes between Scan and Stop together
    // with the label.
    setAccessibleName(text());
}

void ScanButton::act()
{
    // Decided by the job at the time of the click, not by the label.
    if (scanning())
        m_scan.stop();
    else
        m_scan.scan();
}

} // namespace sorvik

#include "moc_ScanButton.cpp"
