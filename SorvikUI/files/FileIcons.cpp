/*
 * Maps a path to a cache key and the key to an icon. fileIcon() builds the key with fileIconKey(),
 * returns the cached icon on a hit, and otherwise lets makeIcon() read the key's prefix to choose
 * between an app, a file type and a folder. cachedIcon() and cacheIcon() open the same
 * process-wide cache to AppIcons, which finds its icons in the background.
 */
#include "SorvikUI/files/FileIcons.h"

#include "SorvikUI/icons/Icons.h"
#include "platform/DesktopEntries.h"

#include <QHash>
#include <QMimeDatabase>

#include <filesystem>

namespace sorvik {
namespace {

// fileIconKey() writes these prefixes and makeIcon() reads them back. AppIcons spells out "app:"
// for itself in keyOf(), so the two must stay the same.
const QString kAppPrefix = QStringLiteral("app:");
const QString kTypePrefix = QStringLiteral("type:");

// The last extension of the last path element; none for a name that only starts with a dot.
QString extension(const QString &path)
{
    const std::filesystem::path name = std::filesystem::path(path.toStdString()).filename();
    // The extension comes with its dot, which substr(1) drops: "a.tar.gz" gives "gz", while
    // ".profile" gives an empty string.
    const std::string ext = name.extension().string();
    return QString::fromStdString(ext.empty() ? ext : ext.substr(1));
}

QIcon typeIcon(const QString &ext)
{
    if (!ext.isEmpty()) {
        // The made-up name "x." plus the extension is matched by name alone, so no file is opened
        // and one answer serves all files with that extension.
        const QMimeType type =
            QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
        if (!type.isDefault()) {
            for (const QString &name : { type.iconName(), type.genericIconName() })
                if (QIcon::hasThemeIcon(name))
                    return QIcon::fromTheme(name);
            if (type.name().startsWith(QLatin1String("image/")))
                return Icons::icon("photo");
        }
    }
    return Icons::icon("doc");
}

QHash<QString, QIcon> &iconCache()
{
    static QHash<QString, QIcon> cache;
    return cache;
}

QIcon makeIcon(const QString &key, const QString &path)
{
    if (key.startsWith(kAppPrefix)) {
        const QIcon icon = Icons::fromIconName(platform::DesktopEntries::iconName(path));
        return icon.isNull() ? Icons::icon("app") : icon;
    }
    if (key.startsWith(kTypePrefix))
        return typeIcon(key.mid(kTypePrefix.size()));
    return Icons::icon("folder");
}

} // namespace

QString fileIconKey(const QString &path, bool isFile)
{
    // Lower-casing lets "A.PDF" and "b.pdf" share the key "type:pdf". A file without an extension
    // gets the bare key "type:", which leads to the generic document icon.
    const QString ext = extension(path).toLower();
    if (ext == QLatin1String("desktop"))
        return kAppPrefix + path;
    if (isFile)
        return kTypePrefix + ext;
    return QStringLiteral("folder");
}

QIcon fileIcon(const QString &path, bool isFile)
{
    const QString key = fileIconKey(path, isFile);
    if (const auto found = iconCache().constFind(key); found != iconCache().constEnd())
        return *found;
    const QIcon icon = makeIcon(key, path);
    iconCache().insert(key, icon);
    return icon;
}

QIcon cachedIcon(const QString &key)
{
    return iconCache().value(key);
}

void cacheIcon(const QString &key, const QIcon &icon)
{
    iconCache().insert(key, icon);
}

} // namespace sorvik
