/*
 * Paints a round minus button from plain shapes, darker while it is held down, and leaves click
 * handling to QAbstractButton.
 */
#include "Disk_Sorvik/overview/HideBadge.h"

#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/theme/Theme.h"

#include <QPainter>

namespace sorvik {

HideBadge::HideBadge(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedSize(kSide, kSide);
    const QString help = tr("Hide %1").arg(title);
    setToolTip(help);
    setAccessibleName(help);
    // Keeps a click on the badge from taking the keyboard focus away from where it was.
    setFocusPolicy(Qt::NoFocus);
    PointerCursor::apply(this);
}

void HideBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look look = lookOf(this);
    const QRectF circle(0, 0, kSide, kSide);
    painter.setPen(Qt::NoPen);
    QColor fill = Theme::muted.resolve(look);
    if (isDown())
        fill = fill.darker(115);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    // The canvas ring, inside the edge, sets the badge off from the card under it.
    painter.setPen(QPen(Theme::canvas.resolve(look), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2 px pen is centred on its path, so insetting by 1 makes the ring cover exactly the
    // outer 2 px.
    painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The line is 9 px long before its round caps, from 6.5 to 15.5 across the 22 px badge.
    painter.drawLine(QPointF(kSide / 2.0 - 4.5, kSide / 2.0), QPointF(kSide / 2.0 + 4.5, kSide / 2.0));
}

} // namespace sorvik

#include "moc_HideBadge.cpp"
