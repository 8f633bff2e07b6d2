#pragma once
// A small rounded square of one colour that keys a row or a legend to its colour in a chart.

#include <QColor>
#include <QWidget>

namespace sorvik {

class PanelSwatch : public QWidget
{
    Q_OBJECT
public:
    explicit PanelSwatch(const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace sorvik
