#pragma once
// Calls a view's redraw when a long job reports progress: at once for the first event, then at most
// every 100 ms however fast the engine reports, the last event of a burst always drawn. Owned by the
// view, so nothing runs after it is gone.

#include <QObject>
#include <QTimer>

#include <functional>

namespace sorvik {

class ScanProgress;

class ProgressFollower : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 100;

    ProgressFollower(ScanProgress &progress, std::function<void()> redraw, QObject *owner);

private:
    std::function<void()> m_redraw;
    QTimer m_timer;
};

} // namespace sorvik
