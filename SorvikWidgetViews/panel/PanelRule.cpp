/*
 * Fills a strip of fixed height with one colour, copied from the palette at construction, so later
 * changes to that palette do not reach it.
 */
#include "SorvikWidgetViews/panel/PanelRule.h"

#include "SorvikWidgetViews/palette/WidgetPalette.h"

#include <QPainter>

namespace sorvik {

PanelRule::PanelRule(const WidgetPalette &palette, QWidget *parent)
    : QWidget(parent)
    , m_color(palette.canvasLine)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PanelRule::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_color);
}

} // namespace sorvik

#include "moc_PanelRule.cpp"
