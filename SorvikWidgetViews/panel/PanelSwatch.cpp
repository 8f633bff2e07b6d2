/*
 * Fills the whole fixed square with one colour, as a circle or with corners rounded by 2 px. The
 * short constructor delegates to the long one, and setColor only repaints because the size does
 * not depend on the colour.
 */
#include "SorvikWidgetViews/panel/PanelSwatch.h"

#include <QPainter>
#include <QPainterPath>

namespace sorvik {

PanelSwatch::PanelSwatch(const QColor &color, QWidget *parent)
    : PanelSwatch(color, 8, Shape::square, parent)
{ }

PanelSwatch::PanelSwatch(const QColor &color, int side, Shape shape, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_shape(shape)
{
    setFixedSize(side, side);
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
    if (m_shape == Shape::circle)
        shape.addEllipse(QRectF(rect()));
    else
        shape.addRoundedRect(QRectF(rect()), 2, 2);
    painter.fillPath(shape, m_color);
}

} // namespace sorvik

#include "moc_PanelSwatch.cpp"
