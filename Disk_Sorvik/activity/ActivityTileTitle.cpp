/*
 * Sets up a headline label that shows its text literally and keeps its own height when a layout
 * has room to spare.
 */
#include "Disk_Sorvik/activity/ActivityTileTitle.h"

#include "SorvikUI/theme/Typography.h"

namespace sorvik {

ActivityTileTitle::ActivityTileTitle(const QString &title, QWidget *parent)
    : QLabel(title, parent)
{
    setTextFormat(Qt::PlainText);
    setFont(Typography::font(TextStyle::headline));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace sorvik

#include "moc_ActivityTileTitle.cpp"
