/*
 * Paints a share as a capsule over a full-width track. setShare stores the value and schedules a
 * repaint, and paintEvent gets the length from fillWidth.
 */
#include "Disk_Sorvik/activity/LifeBar.h"

#include "SorvikUI/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace sorvik {
LifeBar::LifeBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LifeBar::setShare(double share)
{
    m_share = share;
    update();
}

void LifeBar::paintCapsule(QPainter &painter, const QRectF &rect, const QColor &color)
{
    QPainterPath shape;
    // Half the shorter side keeps narrow fills round: a 3 px sliver in a 6 px bar gets a radius of
    // 1.5.
    const double radius = std::min(rect.height(), rect.width()) / 2;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, color);
}

double LifeBar::fillWidth(double share, double width)
{
    // Written as a negation so that NaN counts as empty too.
    if (!(share > 0))
        return 0;
    // At a width of 200, 0.01 would be 2 px and becomes 3, while 1.5 is capped at 200.
    return std::max(width * std::min(share, 1.0), kSliver);
}

void LifeBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look look = lookOf(this);
    paintCapsule(painter, QRectF(rect()), Theme::canvasLine.resolve(look));
    const double fill = fillWidth(m_share, width());
    if (fill > 0)
        paintCapsule(painter, QRectF(0, 0, fill, height()), Theme::brandOrange.resolve(look));
}

} // namespace sorvik

#include "moc_LifeBar.cpp"
