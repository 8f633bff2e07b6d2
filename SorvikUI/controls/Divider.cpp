/*
 * Fills its one-pixel height with a colour resolved at each paint, so none is stored.
 */
#include "SorvikUI/controls/Divider.h"

#include "SorvikUI/theme/Theme.h"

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
