/*
 * Fills its one-pixel height with the line colour, which is looked up at each paint and so is not
 * stored in the widget.
 */
#include "Disk_Sorvik/overview/cards/CardDivider.h"

#include "SorvikUI/theme/Theme.h"

#include <QPainter>

namespace sorvik {

CardDivider::CardDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CardDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::canvasLine.resolve(this));
}

} // namespace sorvik

#include "moc_CardDivider.cpp"
