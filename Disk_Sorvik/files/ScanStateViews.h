#pragma once
// What the file pages show for the scan's own states and for their messages: the shared message,
// engine-stopped, scanning and failed-scan views and progress line (one place for their texts), the
// missing-access banner and the small spinner of a wait. Every view only reads the stores it is given.

#include <QList>
#include <QString>

class QWidget;

namespace sorvik {

class Clock;
class EngineStore;
class ScanStore;

struct ScanStateViews
{
    // objectName names the message; its title and text are "message.title" and "message.text".
    static QWidget *message(const QString &objectName, const QString &title, const QString &text,
                            const QList<QWidget *> &actions = {});
    static QWidget *engineStopped(EngineStore &engine, const QString &message);
    static QWidget *scanning(ScanStore &scan, const Clock &clock);
    static QWidget *failed(ScanStore &scan, const QString &message);
    // The progress line with the page's margins around it (its layout's, for a page to change).
    static QWidget *progressLine(ScanStore &scan, const Clock &clock);
    static QWidget *accessBanner();
    // The small spinner of a wait, centred in the space it is given.
    static QWidget *spinner();
    // The turning indicator alone, side pixels square.
    static QWidget *busy(int side);
};

} // namespace sorvik
