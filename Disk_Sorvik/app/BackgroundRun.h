#pragma once
// A launch without a window, made by the monitor for fresh widget figures: once the scan it may have
// started has ended and the widget files are written, it says it is finished, so the app can quit. Opening
// the window meanwhile ends its watch: the app then stays for the user.

#include <QObject>

namespace sorvik {

class ScanStore;
class WidgetSync;

class BackgroundRun : public QObject
{
    Q_OBJECT
public:
    BackgroundRun(ScanStore &scan, WidgetSync &widgets, QObject *parent = nullptr);

    // Call once the start-up sequence has finished and the monitor's link has been opened.
    void begin();
    // The user opened the window: finished() never follows.
    void windowOpened();
    bool isWatching() const { return m_begun && !m_cancelled && !m_finished; }

Q_SIGNALS:
    void finished();

private:
    void check();

    ScanStore &m_scan;
    WidgetSync &m_widgets;
    bool m_begun = false;
    bool m_cancelled = false;
    bool m_finished = false;
};

} // namespace sorvik
