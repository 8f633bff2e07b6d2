#pragma once
// How the app's rings draw a stretch of their circle: fractions of a turn clockwise from the top, with a
// pen of the ring's width and flat or round ends, or the whole circle.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSize>

#include <vector>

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

    struct Piece
    {
        double from = 0;
        double to = 0;
        QColor color;
    };
    // Draws the pieces with straight joints and rounds only the two outer ends of the whole, from `from`
    // to `to`: the flat-ended pieces are masked by one round-ended stroke on a layer of the widget's size.
    static void drawJoined(QPainter &painter, QSize size, qreal pixelRatio, const QRectF &circle,
                           const std::vector<Piece> &pieces, double from, double to, double width);
};

} // namespace sorvik
