#pragma once
// What the file pages show around their states: the shared message, the scan's progress line, the
// missing-access banner and the small spinner of a wait. Every view only reads the stores it is given.

#include <QList>
#include <QString>

class QWidget;

namespace sorvik {

class Clock;
class ScanStore;

struct ScanStateViews
{
    // objectName names the message; its title and text are "message.title" and "message.text".
    static QWidget *message(const QString &objectName, const QString &title, const QString &text,
                            const QList<QWidget *> &actions = {});
    // The progress line with the page's margins around it (its layout's, for a page to change).
    static QWidget *progressLine(ScanStore &scan, const Clock &clock);
    static QWidget *accessBanner();
    // The small spinner of a wait, centred in the space it is given.
    static QWidget *spinner();
    // The turning indicator alone, side pixels square.
    static QWidget *busy(int side);
};

} // namespace sorvik
