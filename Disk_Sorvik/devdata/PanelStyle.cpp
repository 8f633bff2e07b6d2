/*
 * Applies the caller's inset to the card's content column and removes its spacing, so rows meet
 * without gaps.
 */
#include "Disk_Sorvik/devdata/PanelStyle.h"

#include <QVBoxLayout>

namespace sorvik {

PanelStyle::PanelStyle(int inset, QWidget *parent)
    : CardFrame(parent)
{
    content()->setContentsMargins(inset, inset, inset, inset);
    content()->setSpacing(0);
}

} // namespace sorvik

#include "moc_PanelStyle.cpp"
