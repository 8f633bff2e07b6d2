#include "SorvikWidgetViews/panel/PanelSwatch.h"

#include <QPainter>
#include <QPainterPath>

namespace sorvik {

PanelSwatch::PanelSwatch(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(8, 8);
}

void PanelSwatch::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void PanelSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 2, 2);
    painter.fillPath(shape, m_color);
}

} // namespace sorvik
