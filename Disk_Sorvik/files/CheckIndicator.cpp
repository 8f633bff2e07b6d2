/*
 * Strokes a thin rounded frame over a box that is already painted, leaving its inside untouched.
 */
#include "Disk_Sorvik/files/CheckIndicator.h"

#include "SorvikUI/theme/Look.h"
#include "SorvikUI/theme/Theme.h"

#include <QPainter>
#include <QRect>

namespace sorvik {

void CheckIndicator::outline(QPainter *painter, const QRect &rect, const QWidget *widget, bool enabled)
{
    if (!widget || lookOf(widget) != Look::dark || rect.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Theme::muted.resolve(Look::dark, enabled ? 0.9 : 0.45), 1));
    // The pen is centred on its path, so the half-pixel inset keeps it inside rect: 0 to 16
    // becomes 0.5 to 15.5.
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter->restore();
}

} // namespace sorvik
