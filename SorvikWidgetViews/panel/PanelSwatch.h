#pragma once
// A small rounded square of one colour that keys a row or a legend to its colour in a chart, or a small
// circle: the key of a category row, the mark of a drive's status.

#include <QColor>
#include <QWidget>

namespace sorvik {

class PanelSwatch : public QWidget
{
    Q_OBJECT
public:
    enum class Shape { square, circle };

    // An 8 px rounded square.
    explicit PanelSwatch(const QColor &color, QWidget *parent = nullptr);
    PanelSwatch(const QColor &color, int side, Shape shape, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    Shape m_shape = Shape::square;
};

} // namespace sorvik
