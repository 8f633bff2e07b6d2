#pragma once
// A running deletion on one line of a page's bottom bar: what it does now ("Deleting… 3 of 10", or
// the page's own words before the engine's first deleting step), a bar that fills when the total is
// known, and Stop. Redraws at most every 100 ms however fast the engine reports.

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace sorvik {

class ScanProgress;

class DeletingProgress : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBarWidth = 240;

    // waiting: the text before the first deleting step ("Checking the copies…").
    DeletingProgress(ScanProgress &progress, QString waiting, std::function<void()> stop, QWidget *parent = nullptr);

    QLabel *status() const { return m_status; }
    QProgressBar *bar() const { return m_bar; }
    QPushButton *stopButton() const { return m_stop; }

    // Reads the latest event now.
    void refresh();

private:
    ScanProgress &m_progress;
    QString m_waiting;
    QLabel *m_status;
    QProgressBar *m_bar;
    QPushButton *m_stop;
};

} // namespace sorvik
