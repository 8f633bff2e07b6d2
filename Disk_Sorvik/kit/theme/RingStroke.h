#pragma once
// How the app's rings draw a stretch of their circle: fractions of a turn clockwise from the top, with a
// pen of the ring's width and flat or round ends, or the whole circle.

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace sorvik {

class RingStroke
{
public:
    RingStroke() = delete;

    // circle: the ring's centre line as the rectangle that bounds it.
    static QPainterPath path(const QRectF &circle, double from, double to);
    static void draw(QPainter &painter, const QRectF &circle, double from, double to, bool roundCaps, bool fullCircle,
                     const QColor &color, double width);
};

} // namespace sorvik
