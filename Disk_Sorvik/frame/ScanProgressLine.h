#pragma once
// A running scan on one line inside a page: a small spinner, what the scan does now, what it has found,
// and the time it has taken at the far end. It only reads the scan.

#include "shared/core/Clock.h"

#include <QWidget>

class QLabel;

namespace sorvik {

class Announcer;
class ScanStore;

class ScanProgressLine : public QWidget
{
    Q_OBJECT
public:
    ScanProgressLine(ScanStore &scan, const Clock &clock, QWidget *parent = nullptr);

    QLabel *phase() const { return m_phase; }
    QLabel *counters() const { return m_counters; }
    QLabel *elapsed() const { return m_elapsed; }
    // Tells screen readers of each new phase.
    Announcer *announcer() const { return m_announcer; }

private:
    void refresh();

    ScanStore &m_scan;
    const Clock &m_clock;
    SystemTime m_shownSince;
    QLabel *m_phase;
    QLabel *m_counters;
    QLabel *m_elapsed;
    Announcer *m_announcer;
};

} // namespace sorvik
