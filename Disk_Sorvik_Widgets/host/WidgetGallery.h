#pragma once
// The host's own window: the widget the host offers, drawn from the sample entry in each size it comes
// in, with a button under each that places one on the desktop. The previews are pictures: clicks on
// them open nothing.

#include "Disk_Sorvik_Widgets/bundle/WidgetConfiguration.h"
#include "Disk_Sorvik_Widgets/timeline/ConfigurableProvider.h"
#include "SorvikUI/theme/Look.h"
#include "SorvikWidgetViews/widget/WidgetSize.h"

#include <QWidget>

namespace sorvik {

class WidgetGallery : public QWidget
{
    Q_OBJECT
public:
    WidgetGallery(const ConfigurableProvider &provider, Look look, QWidget *parent = nullptr);

    void setLook(Look look);

Q_SIGNALS:
    void addRequested(WidgetSize size);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void rebuild();
    QWidget *sizeColumn(const WidgetConfiguration &widget, WidgetFamily family);

    const ConfigurableProvider &m_provider;
    Look m_look;
    QWidget *m_body = nullptr;
};

} // namespace sorvik
