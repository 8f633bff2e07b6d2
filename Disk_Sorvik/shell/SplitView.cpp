/*
 * Builds a horizontal splitter from two widgets and gives it a handle that paints itself as a
 * plain filled line, leaving the dragging to QSplitterHandle.
 */
#include "Disk_Sorvik/shell/SplitView.h"

#include "SorvikUI/theme/Theme.h"

#include <QPainter>

namespace sorvik {
namespace {

class Divider final : public QSplitterHandle
{
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::canvasLine.resolve(this));
    }
};

} // namespace

SplitView::SplitView(QWidget *sidebar, QWidget *detail, QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("splitView"));
    setChildrenCollapsible(false);
    setHandleWidth(1);
    addWidget(sidebar);
    addWidget(detail);
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
}

QSplitterHandle *SplitView::createHandle()
{
    // QSplitter asks for a handle as a widget is added. The constructor's addWidget calls already
    // reach this override, since they run in SplitView's own constructor body.
    return new Divider(orientation(), this);
}

} // namespace sorvik

#include "moc_SplitView.cpp"
