#include "Disk_Sorvik/overview/ShareBar.h"

#include "Disk_Sorvik/kit/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace sorvik {

ShareBar::ShareBar(double fraction, QColor color, QWidget *parent)
    : QWidget(parent)
    , m_fraction(std::clamp(fraction, 0.0, 1.0))
    , m_color(color)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShareBar::setShare(double fraction, QColor color)
{
    m_fraction = std::clamp(fraction, 0.0, 1.0);
    m_color = color;
    update();
}

void ShareBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = height() / 2.0;
    painter.setBrush(Theme::canvasLine.resolve(this));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    if (m_fraction <= 0)
        return;
    painter.setBrush(m_color);
    painter.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), radius, radius);
}

} // namespace sorvik
