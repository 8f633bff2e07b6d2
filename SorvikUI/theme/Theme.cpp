/*
 * Tells the look from a palette and builds the Qt palette for a look. The Window role ties the two
 * together: the palette built here stores the canvas colour in it, and the lookup reads its
 * lightness back, so a widget with this palette resolves its colours in the look it was built for.
 */
#include "SorvikUI/theme/Theme.h"

#include <QWidget>

#include <array>
#include <utility>

namespace sorvik {

Look lookOf(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so 128 splits it in the middle; the light canvas comes out at
    // 239 and the dark one at 23, both far from the limit.
    return palette.color(QPalette::Window).lightness() < 128 ? Look::dark : Look::light;
}

Look lookOf(const QWidget *widget)
{
    return widget ? lookOf(widget->palette()) : Look::light;
}

namespace {

// Text and fill of each chip tone, in the order of ChipTone.
constexpr std::array<std::pair<ThemeColor, ThemeColor>, 4> kChips { {
    { { 0x5F5442, 0xBFB196 }, { 0xEFE9DC, 0x3A3224 } }, // neutral
    { { 0x1E6A37, 0x5BCB8A }, { 0xE2F2E7, 0x1F3A28 } }, // good
    { { 0x7A4600, 0xFFB547 }, { 0xFCEBD0, 0x43321A } }, // warn
    { { 0xA2231B, 0xFF8A75 }, { 0xFBE4E1, 0x46221C } }, // bad
} };

} // namespace

ThemeColor Theme::chipText(ChipTone tone)
{
    // The value of the enumerator is the row number, so a tone added to or moved in ChipTone needs
    // the same change in the table.
    return kChips[static_cast<std::size_t>(tone)].first;
}

ThemeColor Theme::chipFill(ChipTone tone)
{
    return kChips[static_cast<std::size_t>(tone)].second;
}

QPalette Theme::palette(Look look)
{
    const QColor window = canvas.resolve(look);
    const QColor raised = canvasRaised.resolve(look);
    const QColor line = canvasLine.resolve(look);
    const QColor text = ink.resolve(look);
    const QColor secondary = inkSecondary.resolve(look);
    const bool dark = look == Look::dark;

    // The arguments are, in order, window text, button, light, dark, mid, text, bright text, base
    // and window. A darker() factor below 100 lightens, so in the dark look the Dark role is
    // lighter than the line colour.
    QPalette p(text, raised, raised.lighter(dark ? 130 : 102), line.darker(dark ? 80 : 115), line, text, text, raised,
               window);
    p.setColor(QPalette::AlternateBase, dark ? raised.lighter(112) : window);
    p.setColor(QPalette::Shadow, dark ? QColor(0, 0, 0) : line.darker(160));
    p.setColor(QPalette::Highlight, accent.resolve(look));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::Link, textBlue.resolve(look));
    p.setColor(QPalette::LinkVisited, textBlue.resolve(look));
    p.setColor(QPalette::PlaceholderText, secondary);
    p.setColor(QPalette::ToolTipBase, raised);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::BrightText, dark ? QColor(0, 0, 0) : QColor(255, 255, 255));
    // Calls without a colour group write to all groups, so the disabled colours have to be set
    // after them; set earlier, the disabled highlight would be overwritten by the accent.
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, secondary);
    p.setColor(QPalette::Disabled, QPalette::Highlight, line.darker(dark ? 70 : 120));
    return p;
}

} // namespace sorvik
