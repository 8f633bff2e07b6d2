/*
 * Finds the installed app behind a folder name by checking the name's shape, then reading the
 * matching desktop entry.
 */
#include "Disk_Sorvik/app/InstalledApps.h"

#include "platform/DesktopEntries.h"

#include <QHash>

namespace sorvik {

// org.gnome.Maps has two dots and is searched for; a name with one dot or with a slash is refused
// first.
std::optional<InstalledApps::App> InstalledApps::lookUp(const QString &desktopId)
{
    // Only reverse-domain names are desktop ids; "pip" or "logs" never name an app.
    if (desktopId.count(QLatin1Char('.')) < 2 || desktopId.contains(QLatin1Char('/')))
        return std::nullopt;
    const QString file = platform::DesktopEntries::find(desktopId);
    if (file.isEmpty())
        return std::nullopt;
    QString name = platform::DesktopEntries::name(file);
    if (name.isEmpty())
        return std::nullopt;
    return App { name, platform::DesktopEntries::iconName(file) };
}

std::optional<InstalledApps::App> InstalledApps::cached(const QString &desktopId)
{
    static QHash<QString, std::optional<App>> cache;
    // The stored value is itself optional, so a remembered miss counts as found and saves another
    // search.
    if (const auto found = cache.constFind(desktopId); found != cache.constEnd())
        return *found;
    auto app = lookUp(desktopId);
    cache.insert(desktopId, app);
    return app;
}

} // namespace sorvik
