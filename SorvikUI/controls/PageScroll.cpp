/*
 * Sets up the scroll area entirely in its constructor, for a single page content widget.
 */
#include "SorvikUI/controls/PageScroll.h"

#include <QScrollBar>

namespace sorvik {

PageScroll::PageScroll(const QString &name, QWidget *parent)
    : QScrollArea(parent)
{
    setAccessibleName(name);
    verticalScrollBar()->setAccessibleName(name);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // The content is resized with the viewport, which lets it do without a horizontal bar.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
}

} // namespace sorvik

#include "moc_PageScroll.cpp"
