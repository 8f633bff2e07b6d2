#pragma once
// Sheets and panels of a fixed width take the height their content needs at that width (wrapping text
// included), and take it again whenever their content changes.

#include <QLayout>
#include <QWidget>

namespace sorvik {

inline void fitHeightToWidth(QWidget *widget, int width)
{
    QLayout *layout = widget->layout();
    if (!layout)
        return;
    layout->activate();
    const int height =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    widget->setFixedSize(width, height);
}

} // namespace sorvik
