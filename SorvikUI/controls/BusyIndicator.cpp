/*
 * Draws a three-quarter arc and turns it with a timer that starts on show and stops on hide; a
 * tick advances the angle and asks for a repaint.
 */
#include "SorvikUI/controls/BusyIndicator.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

namespace sorvik {

BusyIndicator::BusyIndicator(int side, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusyIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double pen = std::max(1.6, width() / 9.0);
    painter.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    // Half the pen lies outside the path, so the arc moves in by that half and one pixel more: at
    // a side of 18 the pen is 2 and the inset 2.
    const double inset = pen / 2 + 1;
    // Qt counts sixteenths of a degree, counter-clockwise from three o'clock: the arc starts at
    // twelve for angle 0, and the minus signs make it run clockwise.
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), (90 - m_angle) * 16, -270 * 16);
}

void BusyIndicator::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    // Twelve steps of 30° make a full turn, about 960 ms.
    m_angle = (m_angle + kStepDegrees) % 360;
    update();
}

// Turning costs a repaint every step: only while someone can see it.
void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start(kStepMs, this);
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace sorvik
