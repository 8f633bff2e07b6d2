#pragma once
// A thin capsule that fills one share of its width in a colour, over the line colour. Decorative: the
// row it sits in says the share in words.

#include "SorvikUI/theme/Look.h"

#include <QColor>
#include <QWidget>

class QPainter;

namespace sorvik {

class ShareBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 6;

    ShareBar(double fraction, QColor color, QWidget *parent = nullptr);

    void setShare(double fraction, QColor color);
    // Draws a bar into rect, for views that paint their rows themselves.
    static void draw(QPainter &painter, const QRectF &rect, double fraction, const QColor &color, Look look);
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction;
    QColor m_color;
};

} // namespace sorvik
