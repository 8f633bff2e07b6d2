#pragma once
// What the file pages show for the scan's own states and for their messages: a centred message with
// its buttons, the engine that stopped (with Restart), a scan running (full page, or one line above a
// list), a failed scan (with Try Again), the missing-access banner and the small spinner of a wait.
// Every view only reads the stores it is given.

#include <QList>
#include <QString>

class QWidget;

namespace sorvik {

class EngineStore;
class ScanStore;

struct ScanStateViews
{
    // objectName names the message; its title and text are "message.title" and "message.text".
    static QWidget *message(const QString &objectName, const QString &title, const QString &text,
                            const QList<QWidget *> &actions = {});
    static QWidget *engineStopped(EngineStore &engine, const QString &message);
    static QWidget *scanning(ScanStore &scan);
    static QWidget *failed(ScanStore &scan, const QString &message);
    static QWidget *progressLine(ScanStore &scan);
    static QWidget *accessBanner();
    // The small spinner of a wait, centred in the space it is given.
    static QWidget *spinner();
    // The turning indicator alone, side pixels square.
    static QWidget *busy(int side);
};

} // namespace sorvik
