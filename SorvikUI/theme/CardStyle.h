#pragma once
// The panel look every card of the pages shares: 16 px of padding, a raised fill with 12 px rounded
// corners and a thin border that thickens when the desktop asks for more contrast.

#include "SorvikUI/theme/Look.h"

#include <QRectF>

class QPainter;

namespace sorvik {

class CardStyle
{
public:
    CardStyle() = delete;

    static constexpr int kPadding = 16;
    static constexpr double kCornerRadius = 12;

    static double borderWidth(bool increasedContrast) { return increasedContrast ? 2 : 1; }
    // Fills the card and strokes its border inside the edge, so the border never grows the card.
    static void paint(QPainter &painter, const QRectF &rect, Look look, bool increasedContrast);
};

} // namespace sorvik
