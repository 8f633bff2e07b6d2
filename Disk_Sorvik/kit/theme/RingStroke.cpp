/*
 * Strokes an arc given in fractions of a turn, or a plain ellipse when the whole circle is wanted.
 */
#include "Disk_Sorvik/kit/theme/RingStroke.h"

#include <QPainter>

namespace sorvik {

QPainterPath RingStroke::path(const QRectF &circle, double from, double to)
{
    QPainterPath path;
    // Qt counts degrees anticlockwise from three o'clock, hence the 90 and the negative sweep:
    // 0.25 to 0.5 starts at 0° and sweeps -90°, from the right to the bottom.
    path.arcMoveTo(circle, 90 - from * 360);
    path.arcTo(circle, 90 - from * 360, -(to - from) * 360);
    return path;
}

void RingStroke::draw(QPainter &painter, const QRectF &circle, double from, double to, bool roundCaps, bool fullCircle,
                      const QColor &color, double width)
{
    QPen pen(color, width, Qt::SolidLine, roundCaps ? Qt::RoundCap : Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (fullCircle)
        painter.drawEllipse(circle);
    else
        painter.drawPath(path(circle, from, to));
}

} // namespace sorvik
