/*
 * Sets the pointing hand as a widget's cursor; null is ignored.
 */
#include "SorvikUI/controls/PointerCursor.h"

#include <QWidget>

namespace sorvik {

void PointerCursor::apply(QWidget *widget)
{
    if (widget)
        widget->setCursor(Qt::PointingHandCursor);
}

} // namespace sorvik
