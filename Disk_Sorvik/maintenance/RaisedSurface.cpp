/*
 * Paints the shadow first, then the fill and the border over it, with the painter's state put back
 * afterwards.
 */
#include "Disk_Sorvik/maintenance/RaisedSurface.h"

#include "SorvikUI/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace sorvik {

void RaisedSurface::paint(QPainter &painter, const QRectF &box, const QWidget *widget) const
{
    painter.save();
    // For blur 10 and opacity 0.14 the step is 0.28 / 11, about 0.0255; the ring weights 0.1 to
    // 1.0 add up to 5.5, and 5.5 steps give 0.14 again.
    painter.setRenderHint(QPainter::Antialiasing);
    // Rings of black, each a little wider and fainter; together they add up to the shadow's opacity.
    const double step = 2 * shadowOpacity / (blur + 1);
    for (int ring = blur; ring > 0; --ring) {
        QPainterPath shade;
        shade.addRoundedRect(box.translated(0, 4).adjusted(-ring, -ring, ring, ring), radius + ring, radius + ring);
        painter.fillPath(shade, QColor(0, 0, 0, int(255 * step * (blur + 1 - ring) / blur)));
    }
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, Theme::canvasRaised.resolve(widget));
    painter.setPen(QPen(Theme::canvasLine.resolve(widget), 1));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.restore();
}

} // namespace sorvik
