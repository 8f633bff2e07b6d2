#pragma once
// A running scan on one line above the Apps page's list: a small turning indicator, what the scan does
// and what it has found so far. Reads the scan store only.

#include <QWidget>

class QLabel;

namespace sorvik {

class Spinner;
class ScanStore;

class AppsScanLine : public QWidget
{
    Q_OBJECT
public:
    explicit AppsScanLine(ScanStore &scan, QWidget *parent = nullptr);

    QLabel *text() const { return m_text; }
    // The line's words for the scan's latest progress.
    QString words() const;

private:
    void refresh();

    ScanStore &m_scan;
    Spinner *m_busy;
    QLabel *m_text;
};

} // namespace sorvik
