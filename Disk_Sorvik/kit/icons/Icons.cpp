/*
 * Finds icons for symbol names and colours them. A symbol is looked up in a fixed table that gives
 * its desktop theme name; if the current theme lacks that icon, a bundled SVG named after the
 * symbol is used instead. tinted() chains this lookup with tint(), which keeps an icon's shape and
 * replaces its colours. fromIconName() bypasses the table and takes a theme name or a file path.
 */
#include "Disk_Sorvik/kit/icons/Icons.h"

#include <QFileInfo>
#include <QPainter>

namespace sorvik {

const std::vector<Icons::Entry> &Icons::table()
{
    static const std::vector<Entry> entries {
        { "doc.on.doc", "edit-copy" },
        { "checkmark", "object-select" },
        { "doc", "text-x-generic" },
        { "folder", "folder" },
        { "app", "application-x-executable" },
        { "photo", "image-x-generic" },
        // The tray panel's symbols: monochrome theme icons, since they are drawn tinted.
        { "gearshape", "emblem-system-symbolic" },
        { "internaldrive", "drive-harddisk-symbolic" },
        { "externaldrive", "drive-removable-media-symbolic" },
        { "eject", "media-eject-symbolic" },
        { "exclamationmark.triangle.fill", "dialog-warning-symbolic" },
        { "trash", "user-trash-symbolic" },
        { "wrench.and.screwdriver", "applications-system-symbolic" },
        { "arrow.clockwise", "view-refresh-symbolic" },
        // The desktop widget's link that opens the app.
        { "arrow.up.forward", "external-link-symbolic" },
    };
    return entries;
}

QIcon Icons::icon(std::string_view symbol)
{
    // The match is exact, and a symbol that is not in the table ends in a null icon even if a
    // resource of that name exists.
    for (const auto &entry : table()) {
        if (entry.symbol != symbol)
            continue;
        const QString themeName = QString::fromLatin1(entry.themeName.data(), qsizetype(entry.themeName.size()));
        if (QIcon::hasThemeIcon(themeName))
            return QIcon::fromTheme(themeName);
        return QIcon(
            QStringLiteral(":/sorvik/icons/%1.svg").arg(QString::fromLatin1(symbol.data(), qsizetype(symbol.size()))));
    }
    return {};
}

QPixmap Icons::tint(const QIcon &icon, QSize size, const QColor &color, qreal devicePixelRatio)
{
    // The pixmap is sized in device pixels but painted in logical ones: a 16 × 16 icon at a ratio
    // of 2 gets 32 × 32 pixels, while the painter still works in 16 × 16.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, and the tint below relies on the alpha being zero
    // wherever the icon draws nothing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    icon.paint(&painter, QRect(QPoint(), size));
    // SourceIn keeps the alpha already painted and takes the colour from the fill, so only the
    // icon's shape is coloured.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(), size), color);
    return pixmap;
}

QPixmap Icons::tinted(std::string_view symbol, QSize size, const QColor &color, qreal devicePixelRatio)
{
    return tint(icon(symbol), size, color, devicePixelRatio);
}

QIcon Icons::fromIconName(const QString &name)
{
    if (name.isEmpty())
        return {};
    // A leading slash marks a file path. The file is checked first, so a missing one gives a null
    // icon that callers can test for.
    if (name.startsWith(QLatin1Char('/')))
        return QFileInfo(name).isFile() ? QIcon(name) : QIcon();
    return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon();
}

} // namespace sorvik
