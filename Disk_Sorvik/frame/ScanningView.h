#pragma once
// The large panel a page shows while its first scan runs: a spinner, what the scan does now, what
// it has found with the time it has taken, and when the previous scan was. It only reads the scan.
// Screen readers hear the progress line now and then, not at every change (ThrottledName); the window
// announces the phases.

#include "Disk_Sorvik/frame/ThrottledName.h"
#include "SorvikKit/records/ScanReport.h"
#include "shared/core/Clock.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace sorvik {

class ScanStore;

class ScanningView : public QWidget
{
    Q_OBJECT
public:
    ScanningView(ScanStore &scan, const Clock &clock, std::optional<ScanReport> previous, QWidget *parent = nullptr);

    QLabel *phase() const { return m_phase; }
    QLabel *progressLine() const { return m_line; }
    QLabel *lastScan() const { return m_lastScan; }
    // How often the texts changed, for checking that bursts of events are gathered.
    int redraws() const { return m_redraws; }

private:
    void refresh();

    ScanStore &m_scan;
    const Clock &m_clock;
    SystemTime m_shownSince;
    QLabel *m_phase;
    QLabel *m_line;
    QLabel *m_lastScan;
    ThrottledName m_lineName;
    int m_redraws = 0;
};

} // namespace sorvik
