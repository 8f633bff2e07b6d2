#pragma once
// A thin capsule that fills one share of its width in a colour, over the line colour. Decorative: the
// row it sits in says the share in words.

#include <QColor>
#include <QWidget>

namespace sorvik {

class ShareBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 6;

    ShareBar(double fraction, QColor color, QWidget *parent = nullptr);

    void setShare(double fraction, QColor color);
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction;
    QColor m_color;
};

} // namespace sorvik
