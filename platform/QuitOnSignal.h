#pragma once
// Ends the running Qt event loop when the program is asked to stop (SIGTERM, SIGINT, SIGHUP), so it
// winds down the normal way: children ended, files and locks closed. A program whose main thread does
// not get back to its event loop within a few seconds is ended all the same. One per program.

#include <QObject>

class QSocketNotifier;

namespace sorvik::platform {

class QuitOnSignal : public QObject
{
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

private:
    static void handle(int signal);

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace sorvik::platform
