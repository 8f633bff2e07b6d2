#pragma once
// The icons of installed apps, named by their desktop entries. Looking an entry up reads files, so it
// runs off the main thread; until it ends (and when nothing is found) an app shows the generic app icon.
// Found icons are kept for the life of the process in the file icons' cache, under "app:" and the app's
// path.

#include <QIcon>
#include <QObject>
#include <QSet>
#include <QStringList>

namespace sorvik {

class AppIcons : public QObject
{
    Q_OBJECT
public:
    explicit AppIcons(QObject *parent = nullptr);

    // The app's icon when known; otherwise the generic one, and a lookup starts that emits found().
    QIcon icon(const QString &appPath, const QString &bundleId);
    // The desktop-file ids that may stand for an app: its bundle id, and for a snap "<name>_<name>".
    static QStringList desktopIds(const QString &bundleId);
    // The Icon key of the first entry found: of the app's own file when that is a desktop entry, else of
    // the ids' entries. Blocks on file reads.
    static QString iconName(const QString &appPath, const QStringList &desktopIds);

signals:
    void found(const QString &appPath);

private:
    QSet<QString> m_asked;
};

} // namespace sorvik
