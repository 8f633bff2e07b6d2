#pragma once
// When a running scan's views redraw: on its progress events, however many arrive, at most once per
// 100 ms (the first event after a quiet spell at once, the rest gathered until the interval is over, the
// last always), and once a second while the view is on screen, so its elapsed time runs between events.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

class QWidget;

namespace sorvik {

class ScanProgress;

class ProgressTicker : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInterval { 100 };
    static constexpr std::chrono::milliseconds kTick { 1000 };

    // Ticks while view is shown; owned by it.
    ProgressTicker(ScanProgress &progress, QWidget *view);

Q_SIGNALS:
    void due();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void eventArrived();
    void fire();

    QTimer m_wait;
    QTimer m_tick;
    QElapsedTimer m_sinceLast;
};

} // namespace sorvik
