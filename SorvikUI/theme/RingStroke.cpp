/*
 * Converts fractions of a turn into Qt arcs and strokes them with one pen setup. Joined pieces go
 * through the same stroke routine, but on a separate image that is then copied to the caller's
 * painter.
 */
#include "SorvikUI/theme/RingStroke.h"

#include <QImage>
#include <QPainter>

namespace sorvik {

QPainterPath RingStroke::path(const QRectF &circle, double from, double to)
{
    QPainterPath path;
    // Qt measures degrees counter-clockwise from three o'clock, so the top is 90 and a clockwise
    // sweep is negative: 0.25 to 0.5 starts at 0 degrees and sweeps -90, ending at the bottom.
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
    // The whole ring ignores from and to; an ellipse is a closed shape, so no cap or seam shows.
    if (fullCircle)
        painter.drawEllipse(circle);
    else
        painter.drawPath(path(circle, from, to));
}

void RingStroke::drawJoined(QPainter &painter, QSize size, qreal pixelRatio, const QRectF &circle,
                            const std::vector<Piece> &pieces, double from, double to, double width)
{
    // The image is sized in device pixels but drawn on in widget coordinates: a 100 by 100 widget
    // at ratio 2 gets 200 by 200 pixels.
    QImage layer(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(pixelRatio);
    layer.fill(Qt::transparent);
    QPainter on(&layer);
    on.setRenderHint(QPainter::Antialiasing);
    for (const Piece &piece : pieces)
        draw(on, circle, piece.from, piece.to, false, false, piece.color, width);
    on.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    draw(on, circle, from, to, true, false, Qt::black, width);
    on.end();
    painter.drawImage(QPointF(0, 0), layer);
}

} // namespace sorvik
