#pragma once
// A small filled circle of one colour: the key of a category row, the mark of a drive's status.

#include <QColor>
#include <QWidget>

namespace sorvik {

class PanelDot : public QWidget
{
    Q_OBJECT
public:
    PanelDot(const QColor &color, int side, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace sorvik
