#pragma once
// A row of segments on a rounded track; the selected one is a raised tile with a faint shadow and a
// bolder, primary title. It owns no selection: it shows the position it is given and reports every
// click by position, also a click on the selected segment. The tray panel's tab bar, its activity
// range picker and the app's activity and card pickers are drawn with it.

#include <QAbstractButton>
#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace sorvik {

class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    struct Colors
    {
        QColor track;
        QColor tile; // under the selected segment
        QColor title;
        QColor selectedTitle;
    };

    struct Style
    {
        int fontSize = 12;
        int height = 22;
        std::optional<int> segmentWidth; // none: the segments share the width offered
    };

    SegmentedControl(const QStringList &titles, int selected, const Colors &colors, std::function<void(int)> select,
                     Style style, QWidget *parent = nullptr);

    // The segment buttons, in title order.
    QList<QAbstractButton *> segments() const { return m_segments; }
    int selected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Colors m_colors;
    QList<QAbstractButton *> m_segments;
    int m_selected;
};

} // namespace sorvik
