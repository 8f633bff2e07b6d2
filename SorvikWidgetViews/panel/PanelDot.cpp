/*
 * Fills an antialiased ellipse across the whole fixed square; a new colour only needs a repaint,
 * since the size does not depend on it.
 */
#include "SorvikWidgetViews/panel/PanelDot.h"

#include <QPainter>

namespace sorvik {

PanelDot::PanelDot(const QColor &color, int side, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(side, side);
}

void PanelDot::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void PanelDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

} // namespace sorvik
