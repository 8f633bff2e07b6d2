#pragma once
// The desktop widget's view: one entry drawn at one size in one look. Its links report the app's link
// they stand for, and a click anywhere else reports the overview, as a tap on the widget opens the app.
// A press that turns into a drag is no click, so the host can move the widget by any spot.

#include "SorvikUI/theme/Look.h"
#include "SorvikWidgetViews/widget/DiskWidgetEntry.h"
#include "SorvikWidgetViews/widget/WidgetSize.h"

#include <QPoint>
#include <QWidget>

namespace sorvik {

class WidgetContent;

class DiskWidgetView : public QWidget
{
    Q_OBJECT
public:
    DiskWidgetView(DiskWidgetEntry entry, WidgetSize size, Look look, QWidget *parent = nullptr);

    WidgetContent *content() const { return m_content; }

Q_SIGNALS:
    void linkActivated(const QString &url);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    WidgetContent *m_content;
    std::optional<QPoint> m_pressedAt;
};

} // namespace sorvik
