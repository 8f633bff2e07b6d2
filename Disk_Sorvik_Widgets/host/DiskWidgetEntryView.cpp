/*
 * Wraps a widget view in its background, fixes the whole to the frame of its size and passes the
 * view's link signal on as its own. The static lookups of frame and title also serve the placed
 * widget and the gallery, so windows, menus and previews agree.
 */
#include "Disk_Sorvik_Widgets/host/DiskWidgetEntryView.h"

#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "SorvikWidgetViews/widget/DiskWidgetView.h"
#include "SorvikWidgetViews/widget/WidgetBackground.h"

#include <QVBoxLayout>

namespace sorvik {

// The view is made from m_size, so m_size must stay declared ahead of m_view: members are
// initialised in the order of their declaration.
DiskWidgetEntryView::DiskWidgetEntryView(const DiskWidgetEntry &entry, WidgetFamily family, Look look, QWidget *parent)
    : QWidget(parent)
    , m_size(widgetfamily::size(family))
    , m_view(new DiskWidgetView(entry, m_size, look))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new WidgetBackground(m_view, WidgetPalette(look).canvas, this));
    setFixedSize(frameSize(m_size));
    connect(m_view, &DiskWidgetView::linkActivated, this, &DiskWidgetEntryView::linkActivated);
}

QSize DiskWidgetEntryView::frameSize(WidgetSize size)
{
    switch (size) {
    case WidgetSize::small:
        return { 170, 170 };
    case WidgetSize::medium:
        return { 364, 170 };
    case WidgetSize::large:
        break;
    }
    return { 364, 382 };
}

QString DiskWidgetEntryView::sizeTitle(WidgetSize size)
{
    switch (size) {
    case WidgetSize::small:
        return tr("Small");
    case WidgetSize::medium:
        return tr("Medium");
    case WidgetSize::large:
        break;
    }
    return tr("Large");
}

} // namespace sorvik

#include "moc_DiskWidgetEntryView.cpp"
