/*
 * Draws a ring of strokes and moves the brightest one on with a timer. The timer runs only between
 * showEvent() and hideEvent(), so a hidden spinner causes no wakeups, and it resumes from the step
 * where it stopped.
 */
#include "SorvikUI/controls/Spinner.h"

#include "SorvikUI/theme/Theme.h"

#include <QPainter>
#include <QTimerEvent>

namespace sorvik {
namespace {

constexpr int kStrokes = 12;
constexpr int kStepMs = 80;

} // namespace

Spinner::Spinner(int side, QWidget *parent)
    : QWidget(parent)
    , m_side(side)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Spinner::setColor(ThemeColor color)
{
    m_color = color;
    m_fixed = QColor();
    update();
}

void Spinner::setColor(const QColor &color)
{
    m_fixed = color;
    update();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = m_fixed.isValid() ? m_fixed : m_color.value_or(Theme::inkSecondary).resolve(this);
    const double radius = m_side / 2.0;
    // The stroke grows with the side, about 1.8 pixels for 16, but is never thinner than 1.2.
    QPen pen(color, std::max(1.2, m_side / 9.0), Qt::SolidLine, Qt::RoundCap);
    painter.translate(radius, radius);
    for (int i = 0; i < kStrokes; ++i) {
        // The stroke at the step is opaque; the ones behind it fade out.
        const int behind = (m_step - i + kStrokes) % kStrokes;
        // With m_step at 3, stroke 3 has behind 0 and alpha 1.0, while stroke 4 has behind 11 and
        // alpha 0.25.
        color.setAlphaF(static_cast<float>(1.0 - 0.75 * behind / (kStrokes - 1)));
        pen.setColor(color);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
        painter.rotate(360.0 / kStrokes);
    }
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start(kStepMs, this);
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void Spinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    // Wraps from 11 to 0; a full turn takes 12 steps of 80 ms, or 960 ms.
    m_step = (m_step + 1) % kStrokes;
    update();
}

} // namespace sorvik

#include "moc_Spinner.cpp"
