#include "Disk_Sorvik/kit/controls/Spinner.h"

#include "Disk_Sorvik/kit/theme/Theme.h"

#include <QPainter>

namespace sorvik {
namespace {

constexpr int kStepDegrees = 30;
constexpr int kFrameMs = 80;

} // namespace

Spinner::Spinner(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kSize, kSize);
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + kStepDegrees) % 360;
        update();
    });
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look look = lookOf(this);
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(Theme::inkSecondary.resolve(look, 0.2), 2));
    painter.drawEllipse(ring);
    painter.setPen(QPen(Theme::inkSecondary.resolve(look), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(ring, (90 - m_angle) * 16, -100 * 16);
}

} // namespace sorvik
