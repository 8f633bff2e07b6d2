#pragma once
// The symbols the pages show, by the symbol names the views use: each maps to a freedesktop icon name,
// taken from the desktop's icon theme when it has one, else our own SVG in the kit's resources.
// Symbols are drawn tinted with the colour their view asks for.

#include <QIcon>
#include <QPixmap>

#include <string_view>
#include <vector>

namespace sorvik {

class Icons
{
public:
    Icons() = delete;

    struct Entry
    {
        std::string_view symbol; // also the file name of our fallback, ":/sorvik/icons/<symbol>.svg"
        std::string_view themeName; // freedesktop icon name; empty: always our own drawing
    };

    // One entry per symbol the pages use.
    static const std::vector<Entry> &table();
    // The theme's icon or our fallback; a null icon for a symbol the table does not know.
    static QIcon icon(std::string_view symbol);
    // The symbol drawn in one colour at size (device-independent pixels) for the given pixel ratio.
    static QPixmap tinted(std::string_view symbol, QSize size, const QColor &color, qreal devicePixelRatio);
    // The symbol as an icon in one colour, for controls that draw icons themselves (tool buttons, menu
    // items); sharp at pixel ratios 1 and 2.
    static QIcon tintedIcon(std::string_view symbol, const QColor &color, QSize size = QSize(16, 16));
    // Any icon drawn in one colour: for monochrome artwork such as our agent logos.
    static QPixmap tint(const QIcon &icon, QSize size, const QColor &color, qreal devicePixelRatio);
    // The icon a desktop entry names: an absolute file as is, else the icon theme's; null when neither.
    static QIcon fromIconName(const QString &name);
};

} // namespace sorvik
