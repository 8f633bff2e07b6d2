#include "SorvikUI/icons/Icons.h"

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
        { "externaldrive", "drive-removable-media-symbolic" },
        { "eject", "media-eject-symbolic" },
        { "exclamationmark.triangle.fill", "dialog-warning-symbolic" },
        { "trash", "user-trash-symbolic" },
        // The pages' symbols: always our own drawings, so the sidebar's rows look alike whatever the
        // icon theme has (an empty theme name).
        { "magnifyingglass", "" },
        { "chart.pie", "" },
        { "scalemass", "" },
        { "square.grid.2x2", "" },
        { "hammer", "" },
        { "sparkles", "" },
        { "wrench.and.screwdriver", "" },
        { "waveform.path.ecg", "" },
        { "gearshape", "" },
        { "terminal", "" },
        // The toolbar's symbols.
        { "internaldrive", "drive-harddisk-symbolic" },
        { "house", "user-home-symbolic" },
        { "stop.fill", "media-playback-stop-symbolic" },
        { "arrow.clockwise", "view-refresh-symbolic" },
        { "plus", "list-add-symbolic" },
        // The desktop widget's link that opens the app.
        { "arrow.up.forward", "external-link-symbolic" },
        // The overview card's options while the cards are edited.
        { "ellipsis", "view-more-horizontal-symbolic" },
        // The Search page's field and recent searches.
        { "xmark.circle.fill", "" },
        { "clock.arrow.circlepath", "" },
        // The activity page's apps card: disclosure chevrons, the remainder row's info button and icon.
        { "chevron.right", "" },
        { "chevron.down", "" },
        { "info.circle", "" },
        { "desktopcomputer", "computer" },
        // Where a check or a fix stands on the Optimize page: our own drawings, so the states read
        // alike whatever the icon theme.
        { "exclamationmark.circle.fill", "" },
        { "clock", "" },
        { "checkmark.circle", "" },
        { "checkmark.circle.fill", "" },
        { "minus.circle.fill", "" },
        { "hand.raised.circle.fill", "" },
        { "xmark.octagon.fill", "" },
        { "arrow.clockwise.circle.fill", "" },
        { "info.circle.fill", "" },
        { "questionmark.circle", "" },
    };
    return entries;
}

QIcon Icons::icon(std::string_view symbol)
{
    for (const auto &entry : table()) {
        if (entry.symbol != symbol)
            continue;
        const QString themeName = QString::fromLatin1(entry.themeName.data(), qsizetype(entry.themeName.size()));
        if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
            return QIcon::fromTheme(themeName);
        return QIcon(
            QStringLiteral(":/sorvik/icons/%1.svg").arg(QString::fromLatin1(symbol.data(), qsizetype(symbol.size()))));
    }
    return {};
}

QPixmap Icons::tint(const QIcon &icon, QSize size, const QColor &color, qreal devicePixelRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    icon.paint(&painter, QRect(QPoint(), size));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(), size), color);
    return pixmap;
}

QPixmap Icons::tinted(std::string_view symbol, QSize size, const QColor &color, qreal devicePixelRatio)
{
    return tint(icon(symbol), size, color, devicePixelRatio);
}

QIcon Icons::tintedIcon(std::string_view symbol, const QColor &color, QSize size)
{
    QIcon icon;
    for (const qreal ratio : { 1.0, 2.0 })
        icon.addPixmap(tinted(symbol, size, color, ratio));
    return icon;
}

QIcon Icons::fromIconName(const QString &name)
{
    if (name.isEmpty())
        return {};
    if (name.startsWith(QLatin1Char('/')))
        return QFileInfo(name).isFile() ? QIcon(name) : QIcon();
    return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon();
}

} // namespace sorvik
