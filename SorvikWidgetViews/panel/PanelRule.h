#pragma once
// The thin line between the sections of a panel page: 1 px of the palette's line colour, as wide as
// it is offered.

#include <QColor>
#include <QWidget>

namespace sorvik {

struct WidgetPalette;

class PanelRule : public QWidget
{
    Q_OBJECT
public:
    explicit PanelRule(const WidgetPalette &palette, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace sorvik
