/*
 * Paints spokes around the widget's centre and moves the darkest one on by a place at each timer
 * tick. Show and hide events start and stop the timer, so m_step advances only while the widget is
 * shown and goes on from where it stood.
 */
#include "Disk_Sorvik/kit/controls/Spinner.h"

#include "Disk_Sorvik/kit/theme/Theme.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace sorvik {
namespace {

constexpr int kSpokes = 12;
// Twelve steps of 80 ms make a full turn in 960 ms.
constexpr int kStepMs = 80;

} // namespace

Spinner::Spinner(Size size, QWidget *parent)
    : QWidget(parent)
    , m_turn(new QTimer(this))
{
    const int side = size == Size::large ? 32 : 16;
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn->setInterval(kStepMs);
    connect(m_turn, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

bool Spinner::isTurning() const
{
    return m_turn->isActive();
}

void Spinner::showEvent(QShowEvent *event)
{
    m_turn->start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_turn->stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = width();
    const double outer = side / 2;
    const double inner = outer * 0.45;
    QColor ink = Theme::inkSecondary.resolve(this);
    painter.translate(side / 2, side / 2);
    for (int i = 0; i < kSpokes; ++i) {
        // The newest spoke is the darkest; the ones behind it fade.
        const int age = (m_step - i + kSpokes) % kSpokes;
        // Age 0 is opaque and age 11 has an alpha of 0.25. With m_step at 2, spoke 5 has age (2 -
        // 5 + 12) % 12 = 9 and an alpha of about 0.39.
        ink.setAlphaF(float(1.0 - 0.75 * age / double(kSpokes - 1)));
        painter.setPen(QPen(ink, side / 11, Qt::SolidLine, Qt::RoundCap));
        const double angle = 2 * M_PI * i / kSpokes;
        // Since y grows downwards, the negated cosine puts spoke 0 at the top and spoke 3 at the
        // right, so the turn runs clockwise.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        // The line ends half a pen width early, so its round cap just reaches the widget's edge.
        painter.drawLine(direction * inner, direction * (outer - side / 22));
    }
}

} // namespace sorvik
