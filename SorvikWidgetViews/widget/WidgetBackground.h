#pragma once
// The widget's container: the content inset by the desktop widget's usual 16 px on a rounded card of
// one colour, so every widget size sits on the same paper as the gallery shows it.

#include <QColor>
#include <QWidget>

namespace sorvik {

class WidgetBackground : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kInset = 16;
    static constexpr qreal kRadius = 20;

    WidgetBackground(QWidget *content, QColor color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace sorvik
