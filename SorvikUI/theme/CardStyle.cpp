/*
 * Paints the fill over the full rectangle and then the border on top, and hands the painter back
 * with its state restored.
 */
#include "SorvikUI/theme/CardStyle.h"

#include "SorvikUI/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace sorvik {

void CardStyle::paint(QPainter &painter, const QRectF &rect, Look look, bool increasedContrast)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::canvasRaised.resolve(look));
    painter.drawRoundedRect(rect, kCornerRadius, kCornerRadius);

    const double width = borderWidth(increasedContrast);
    // A pen is centred on its path, so at width 2 the path moves in by 1 and takes radius 11; its
    // outer edge then follows the 12 px corners of the fill.
    const double inset = width / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::canvasLine.resolve(look), width));
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset, kCornerRadius - inset);
    painter.restore();
}

} // namespace sorvik
