/*
 * Paints one share as a capsule over a track: setShare() stores the share and colours and asks for
 * a repaint, and paintEvent() draws from those fields.
 */
#include "Disk_Sorvik/activity/WritesShareBar.h"

#include "Disk_Sorvik/activity/LifeBar.h"

#include <QPainter>

#include <algorithm>

namespace sorvik {

WritesShareBar::WritesShareBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WritesShareBar::setShare(double share, const WidgetPalette &palette, double opacity)
{
    m_share = share;
    m_opacity = opacity;
    m_track = palette.canvasLine;
    m_fill = palette.orange;
    update();
}

double WritesShareBar::fillWidth(double share, double width)
{
    // Written as a negation so that a NaN share also gives no bar. Otherwise 0.25 of 200 px gives
    // 50, and 1.4 gives the full 200.
    if (!(share > 0))
        return 0;
    return std::min(share, 1.0) * width;
}

void WritesShareBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    LifeBar::paintCapsule(painter, QRectF(rect()), m_track);
    const double fill = fillWidth(m_share, width());
    if (fill > 0)
        LifeBar::paintCapsule(painter, QRectF(0, 0, fill, height()), m_fill);
}

} // namespace sorvik

#include "moc_WritesShareBar.cpp"
