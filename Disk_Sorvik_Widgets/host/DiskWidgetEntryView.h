#pragma once
// One entry as a widget of a family: the widget view at the family's size on the palette's canvas,
// framed as the desktop shows widgets. Every size has a fixed frame.

#include "Disk_Sorvik_Widgets/bundle/WidgetFamily.h"
#include "SorvikUI/theme/Look.h"
#include "SorvikWidgetViews/widget/DiskWidgetEntry.h"

#include <QWidget>

namespace sorvik {

class DiskWidgetView;

class DiskWidgetEntryView : public QWidget
{
    Q_OBJECT
public:
    DiskWidgetEntryView(const DiskWidgetEntry &entry, WidgetFamily family, Look look, QWidget *parent = nullptr);

    static QSize frameSize(WidgetSize size);
    // "Small", "Medium" or "Large", as menus and the gallery name the sizes.
    static QString sizeTitle(WidgetSize size);

    DiskWidgetView *view() const { return m_view; }
    WidgetSize widgetSize() const { return m_size; }

Q_SIGNALS:
    void linkActivated(const QString &url);

private:
    WidgetSize m_size;
    DiskWidgetView *m_view;
};

} // namespace sorvik
