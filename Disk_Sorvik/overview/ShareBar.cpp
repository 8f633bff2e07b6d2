/*
 * Draws a capsule track and, over it, a shorter capsule for the share. The widget and views that
 * paint their own rows go through the same static drawing routine, which restores the caller's
 * painter state when it ends.
 */
#include "Disk_Sorvik/overview/ShareBar.h"

#include "SorvikUI/theme/Theme.h"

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
    draw(painter, QRectF(rect()), m_fraction, m_color, lookOf(this));
}

void ShareBar::draw(QPainter &painter, const QRectF &rect, double fraction, const QColor &color, Look look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = rect.height() / 2.0;
    painter.setBrush(Theme::canvasLine.resolve(look));
    painter.drawRoundedRect(rect, radius, radius);
    // The widget clamps its share beforehand, but other callers may pass any number: zero or less
    // draws the track alone, and 1.3 fills the full width.
    if (fraction > 0) {
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(rect.left(), rect.top(), rect.width() * std::min(fraction, 1.0), rect.height()),
                                radius, radius);
    }
    painter.restore();
}

} // namespace sorvik

#include "moc_ShareBar.cpp"
