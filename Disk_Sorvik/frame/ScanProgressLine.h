#pragma once
// A running scan on one line inside a page: a small spinner, what the scan does now, what it has found,
// and the time it has taken at the far end. It only reads the scan. Screen readers hear the figures as
// they are now and then, not at every change (ThrottledName); the window announces the phases.

#include "Disk_Sorvik/frame/ThrottledName.h"
#include "shared/core/Clock.h"

#include <QWidget>

class QLabel;

namespace sorvik {

class ScanStore;

class ScanProgressLine : public QWidget
{
    Q_OBJECT
public:
    ScanProgressLine(ScanStore &scan, const Clock &clock, QWidget *parent = nullptr);

    QLabel *phase() const { return m_phase; }
    QLabel *counters() const { return m_counters; }
    QLabel *elapsed() const { return m_elapsed; }

private:
    void refresh();

    ScanStore &m_scan;
    const Clock &m_clock;
    SystemTime m_shownSince;
    QLabel *m_phase;
    QLabel *m_counters;
    QLabel *m_elapsed;
    ThrottledName m_countersName;
    ThrottledName m_elapsedName;
};

} // namespace sorvik
