#pragma once
// Turns the scan's progress events, however many arrive, into at most one redraw per 100 ms: the first
// event after a quiet spell at once, the rest gathered until the interval is over, the last always.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace sorvik {

class ScanProgress;

class ProgressThrottle : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInterval { 100 };

    explicit ProgressThrottle(ScanProgress &progress, QObject *parent = nullptr);

Q_SIGNALS:
    void due();

private:
    void eventArrived();
    void fire();

    QTimer m_wait;
    QElapsedTimer m_sinceLast;
};

} // namespace sorvik
