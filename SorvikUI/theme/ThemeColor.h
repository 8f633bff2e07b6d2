#pragma once
// A colour with a light and a dark sRGB value (0xRRGGBB, opaque), resolved each time it is drawn
// against the look of what draws it, so a change of look recolours everything without rebuilding it.

#include "SorvikUI/theme/Look.h"

#include <QColor>

#include <cstdint>

namespace sorvik {

struct ThemeColor
{
    std::uint32_t light = 0;
    std::uint32_t dark = 0;

    QColor resolve(Look look) const { return QColor::fromRgb(look == Look::dark ? dark : light); }
    QColor resolve(const QWidget *widget) const { return resolve(lookOf(widget)); }
    // The resolved colour at an opacity from 0 to 1.
    QColor resolve(Look look, double opacity) const
    {
        QColor color = resolve(look);
        color.setAlphaF(static_cast<float>(opacity));
        return color;
    }

    constexpr bool operator==(const ThemeColor &) const = default;
};

} // namespace sorvik
