#pragma once
// Ends the event loop on SIGTERM, SIGINT or SIGHUP (a logout, a terminal closing), so the app quits the
// way it does when the user quits: the stores are released and the engine is stopped, not orphaned.

#include <QObject>

class QSocketNotifier;

namespace sorvik {

class QuitOnSignals : public QObject
{
    Q_OBJECT
public:
    // Create once, after the QApplication; restores the default handlers when destroyed.
    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

private:
    void received();

    int m_pipe[2] = { -1, -1 };
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace sorvik
