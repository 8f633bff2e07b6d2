#pragma once
// A row's share of everything written to the disk in the period, as a thin orange bar over a track;
// shares outside 0 to 1 are clamped. Decorative: the row's figures say the same.

#include "SorvikWidgetViews/palette/WidgetPalette.h"

#include <QWidget>

namespace sorvik {

class WritesShareBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 6;

    explicit WritesShareBar(QWidget *parent = nullptr);

    void setShare(double share, const WidgetPalette &palette, double opacity = 1.0);
    double share() const { return m_share; }
    static double fillWidth(double share, double width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_share = 0;
    double m_opacity = 1.0;
    QColor m_track;
    QColor m_fill;
};

} // namespace sorvik
