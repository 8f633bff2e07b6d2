/*
 * Draws a one-pixel-high line across the widget's whole width, resolving the theme's line colour
 * at each paint.
 */
#include "Disk_Sorvik/kit/controls/Divider.h"

#include "Disk_Sorvik/kit/theme/Theme.h"

#include <QPainter>

namespace sorvik {

Divider::Divider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::canvasLine.resolve(this));
}

} // namespace sorvik
