#include "Disk_Sorvik/kit/controls/Spinner.h"

#include "Disk_Sorvik/kit/theme/Theme.h"

#include <QPainter>
#include <QTimerEvent>

namespace sorvik {
namespace {

constexpr int kStepMs = 80;
constexpr int kStepDegrees = 30;

} // namespace

Spinner::Spinner(int side, QColor color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.isValid() ? m_color : Theme::inkSecondary.resolve(this);
    const double pen = std::max(1.6, width() / 9.0);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    const double inset = std::max(2.0, width() / 7.0);
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), (90 - m_angle) * 16, -270 * 16);
}

void Spinner::showEvent(QShowEvent *)
{
    if (!m_timer)
        m_timer = startTimer(kStepMs);
}

void Spinner::hideEvent(QHideEvent *)
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

void Spinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer)
        return QWidget::timerEvent(event);
    m_angle = (m_angle + kStepDegrees) % 360;
    update();
}

} // namespace sorvik
