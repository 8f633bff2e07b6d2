/*
 * Keeps icons in one process-wide hash that is never emptied. A miss is resolved through the
 * desktop entries, and whatever comes back is stored, so the generic icon also stays for its key.
 */
#include "SorvikWidgetViews/pages/AppIconCache.h"

#include "SorvikUI/icons/Icons.h"
#include "platform/DesktopEntries.h"

#include <QHash>

namespace sorvik {
namespace {

QHash<QString, QIcon> &cache()
{
    static QHash<QString, QIcon> icons;
    return icons;
}

QIcon lookUp(const QString &key)
{
    if (!key.isEmpty()) {
        QString id = key;
        // The suffix has 8 characters: "org.mozilla.firefox.desktop" is looked up as
        // "org.mozilla.firefox".
        if (id.endsWith(QLatin1String(".desktop")))
            id.chop(8);
        const QString file = platform::DesktopEntries::find(id);
        const QIcon named = file.isEmpty() ? QIcon() : Icons::fromIconName(platform::DesktopEntries::iconName(file));
        if (!named.isNull())
            return named;
    }
    return Icons::icon("app");
}

} // namespace

QIcon AppIconCache::icon(const std::optional<std::string> &bundlePath)
{
    // Rows without a path share the empty key.
    const QString key = bundlePath ? QString::fromStdString(*bundlePath) : QString();
    auto found = cache().constFind(key);
    if (found != cache().constEnd())
        return *found;
    const QIcon icon = lookUp(key);
    cache().insert(key, icon);
    return icon;
}

} // namespace sorvik
