#pragma once
// How much of the drive's rated life is used, as a thin bar: the brand orange over a track in the
// line colour. A share above zero always shows a sliver.

#include <QWidget>

class QPainter;

namespace sorvik {

class LifeBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 6;
    static constexpr double kSliver = 3;

    explicit LifeBar(QWidget *parent = nullptr);

    // 0 to 1.
    void setShare(double share);
    double share() const { return m_share; }
    static double fillWidth(double share, double width);
    // A bar with fully rounded ends: the track and fill of this bar and of the apps card's share bars.
    static void paintCapsule(QPainter &painter, const QRectF &rect, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_share = 0;
};

} // namespace sorvik
