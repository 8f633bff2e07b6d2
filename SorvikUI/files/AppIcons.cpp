/*
 * Answers icon requests at once and fills in unknown icons from a background lookup. icon()
 * returns the cached icon if there is one; otherwise it starts iconName() on the thread pool and
 * returns the generic app icon. The name comes back on the main thread, where it becomes an icon,
 * enters the cache and is announced by found(), after which a new call to icon() gets it.
 */
#include "SorvikUI/files/AppIcons.h"

#include "SorvikUI/files/Background.h"
#include "SorvikUI/files/FileIcons.h"
#include "SorvikUI/icons/Icons.h"
#include "platform/DesktopEntries.h"

namespace sorvik {
namespace {

QString keyOf(const QString &appPath)
{
    return QStringLiteral("app:") + appPath;
}

} // namespace

AppIcons::AppIcons(QObject *parent)
    : QObject(parent)
{ }

QStringList AppIcons::desktopIds(const QString &bundleId)
{
    if (bundleId.isEmpty())
        return {};
    // Snap entries are named "<snap>_<app>"; an app named like its snap is the usual case.
    return { bundleId, bundleId + QLatin1Char('_') + bundleId };
}

QString AppIcons::iconName(const QString &appPath, const QStringList &desktopIds)
{
    if (appPath.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) {
        // An entry that names no icon does not end the search; the ids below are tried next.
        if (QString name = platform::DesktopEntries::iconName(appPath); !name.isEmpty())
            return name;
    }
    for (const QString &id : desktopIds) {
        const QString entry = platform::DesktopEntries::find(id);
        if (QString name = entry.isEmpty() ? QString() : platform::DesktopEntries::iconName(entry); !name.isEmpty())
            return name;
    }
    return {};
}

QIcon AppIcons::icon(const QString &appPath, const QString &bundleId)
{
    if (const QIcon known = cachedIcon(keyOf(appPath)); !known.isNull())
        return known;
    // Each path is looked up once per object, so repaints during a pending lookup do not queue
    // more work.
    if (!m_asked.contains(appPath)) {
        m_asked.insert(appPath);
        const QStringList ids = desktopIds(bundleId);
        runInBackground<QString, AppIcons>(
            this, [appPath, ids] { return iconName(appPath, ids); },
            [appPath](AppIcons &self, QString name) {
                // Only the name crosses threads; the icon is built here because pixmaps and the
                // icon cache belong to the main thread.
                const QIcon icon = Icons::fromIconName(name);
                // A failed lookup caches the generic icon, so later calls stop at the cache.
                cacheIcon(keyOf(appPath), icon.isNull() ? Icons::icon("app") : icon);
                emit self.found(appPath);
            });
    }
    return Icons::icon("app");
}

} // namespace sorvik

#include "moc_AppIcons.cpp"
